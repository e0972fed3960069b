/*
 * Exercises the handler library's four exported entry points directly. SetUp loads the built
 * library and resolves them, failing the test if any is missing. The tests check which class and
 * interface requests DllGetClassObject and the factory accept, and how live objects and server
 * locks decide DllCanUnloadNow. They also check what rows DllRegisterServer and
 * DllUnregisterServer leave in the private registry set up by ShellFixture. Rows flattens a hive
 * into text, so a whole registration can be checked with one comparison.
 */
#include <gtest/gtest.h>

#include "platform/registry/associationchange.h"
#include "platform/registry/registry.h"
#include "platform/shell/shellregistration.h"
#include "platform/system/dynamiclibrary.h"
#include "tests/shellext/shelltestsupport.h"

namespace {

using namespace ShellTest;
namespace Registration = Platform::ShellRegistration;

class Module : public ShellFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.Load(HandlerLibrary())) << library.LoadError();
        getClassObject = library.Resolve<DllGetClassObjectFunction>("DllGetClassObject");
        canUnloadNow = library.Resolve<DllCanUnloadNowFunction>("DllCanUnloadNow");
        registerServer = library.Resolve<DllRegisterServerFunction>("DllRegisterServer");
        unregisterServer = library.Resolve<DllUnregisterServerFunction>("DllUnregisterServer");
        ASSERT_TRUE(getClassObject && canUnloadNow && registerServer && unregisterServer);
    }

    // Each factory returned here must be Released by the caller. A failure is recorded, but the
    // test goes on with nullptr.
    IClassFactory* Factory() {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(getClassObject(Registration::kHandlerClsid, Com::IID_IClassFactory,
                                 reinterpret_cast<void**>(&factory)),
                  S_OK);
        return factory;
    }

    // Every key below HKEY_CURRENT_USER with its values, as "path|name=data" lines.
    static std::vector<std::wstring> Rows(HKEY root, const std::wstring& path = L"") {
        std::vector<std::wstring> rows;
        HKEY key = nullptr;
        // A missing key yields no rows rather than a failure, so an absent hive compares equal to
        // an empty list.
        if (Platform::RegOpenKeyExW(root, path, KEY_READ, &key) != ERROR_SUCCESS) return rows;
        std::wstring name, data;
        // Each value becomes one row. For the default value the name is empty, giving
        // "path|=data".
        for (DWORD i = 0; Platform::RegEnumValueW(key, i, &name, &data) == ERROR_SUCCESS; ++i)
            rows.push_back(path + L"|" + name + L"=" + data);
        // Child names are collected and the key is closed before recursing, so only one key is
        // open at a time. Subkeys follow their parent's values, depth first.
        std::vector<std::wstring> children;
        for (DWORD i = 0; Platform::RegEnumKeyExW(key, i, &name) == ERROR_SUCCESS; ++i)
            children.push_back(name);
        Platform::RegCloseKey(key);
        for (const auto& child : children) {
            // The top level gets no leading backslash, so paths read Software, then
            // Software\\Classes, and so on.
            auto below = Rows(root, path.empty() ? child : path + L"\\" + child);
            rows.insert(rows.end(), below.begin(), below.end());
        }
        return rows;
    }

    Platform::DynamicLibrary library;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
    DllRegisterServerFunction registerServer = nullptr;
    DllUnregisterServerFunction unregisterServer = nullptr;
};

// Only the handler's CLSID is served, and from it only IClassFactory or IUnknown.
TEST_F(Module, ClassObjectsOnlyForTheHandlersClass) {
    void* untouched = &untouched;
    const GUID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(getClassObject(other, Com::IID_IClassFactory, &untouched), CLASS_E_CLASSNOTAVAILABLE);
    // On a wrong class the out pointer keeps its sentinel, whereas a wrong interface below sets it
    // to nullptr.
    EXPECT_EQ(untouched, &untouched) << "the out pointer is left alone";
    EXPECT_EQ(getClassObject(Registration::kHandlerClsid, Com::IID_IClassFactory, nullptr), E_POINTER);
    void* object = &object;
    EXPECT_EQ(getClassObject(Registration::kHandlerClsid, Com::IID_IContextMenu, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(getClassObject(Registration::kHandlerClsid, Com::IID_IUnknown, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    // Once the only class object is released, nothing keeps the module in use.
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(Module, FactoryMakesHandlersOnly) {
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    void* object = &object;
    // Passing an outer object asks for aggregation, which the factory refuses while clearing the
    // out pointer.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), Com::IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, Com::IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, Com::IID_IUnknown, nullptr), E_POINTER);
    ASSERT_EQ(factory->CreateInstance(nullptr, Com::IID_IContextMenu, &object), S_OK);
    // A count of zero on the first Release shows that the caller held the only reference.
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u) << "the factory kept no reference";
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), S_OK) << "a handler refused to the factory was freed";
}

// Each live factory, live handler or LockServer(1) keeps DllCanUnloadNow at S_FALSE. It reaches
// S_OK only after the lock is undone through a second factory and that factory is released.
TEST_F(Module, CanUnloadOnlyWhenNothingLives) {
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "a factory the host holds keeps the code loaded";
    IUnknown* handler = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, Com::IID_IShellExtInit, reinterpret_cast<void**>(&handler)),
              S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "a handler and a lock";
    handler->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "a lock";
    IClassFactory* again = Factory();
    EXPECT_EQ(again->LockServer(0), S_OK);
    again->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(Module, RegisterUnregisterRegisterLeavesTheSameRows) {
    // AppPath is written before registering, so the program's own key appears among the rows.
    SetAppPath(L"/opt/pelk/PelkCompress");
    ASSERT_EQ(registerServer(), S_OK);
    const auto first = Rows(HKEY_CURRENT_USER);
    const std::wstring library = HandlerLibrary().wstring();
    const std::wstring clsid = Registration::kHandlerClsidText;
    const std::wstring classes = L"Software\\Classes\\";
    const std::vector<std::wstring> expected = {
        classes + L"*\\shellex\\ContextMenuHandlers\\PelkCompress|=" + clsid,
        classes + L"CLSID\\" + clsid + L"|=PelkCompress Shell Extension",
        classes + L"CLSID\\" + clsid + L"\\InprocServer32|=" + library,
        classes + L"CLSID\\" + clsid + L"\\InprocServer32|ThreadingModel=Apartment",
        classes + L"Directory\\shellex\\ContextMenuHandlers\\PelkCompress|=" + clsid,
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved|" + clsid +
            L"=PelkCompress Shell Extension",
        L"Software\\PelkCompress\\ContextMenu|AppPath=/opt/pelk/PelkCompress",
    };
    // Registration writes exactly these seven rows under HKEY_CURRENT_USER, in the order Rows
    // walks them.
    EXPECT_EQ(first, expected);
    // There is one announcement per registration call; unregistering adds a second.
    EXPECT_EQ(Platform::AssociationChangeCount(), 1u) << "the change is announced";

    // Rows an older or a machine-wide installation left, for classes registration never writes.
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (const wchar_t* className : Registration::kHandlerClasses) {
            HKEY key = nullptr;
            ASSERT_EQ(Platform::RegCreateKeyExW(hive, Registration::HandlerKey(className), KEY_WRITE, &key),
                      0);
            Platform::RegSetValueExW(key, L"", REG_SZ, clsid);
            Platform::RegCloseKey(key);
        }
    }
    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(
        Rows(HKEY_CURRENT_USER),
        std::vector<std::wstring>{L"Software\\PelkCompress\\ContextMenu|AppPath=/opt/pelk/PelkCompress"})
        << "only the program's own key stays";
    EXPECT_EQ(Rows(HKEY_LOCAL_MACHINE), std::vector<std::wstring>{}) << "the machine's hive is cleaned too";
    EXPECT_EQ(Platform::AssociationChangeCount(), 2u);
    ASSERT_EQ(registerServer(), S_OK);
    // Registering again rebuilds the same rows, so unregistering left nothing that alters a later
    // registration.
    EXPECT_EQ(Rows(HKEY_CURRENT_USER), first);
}

TEST_F(Module, UnregisteringWhereNothingIsRegistered) {
    EXPECT_EQ(unregisterServer(), S_OK);
    // Unregistering must not create hive files merely to look for keys.
    EXPECT_TRUE(PelkTest::FolderListing(registry.Path()).empty()) << "no hive is made for a removal";
}

TEST_F(Module, RegistrationReportsAFailedWrite) {
    // A file where the hives' folder should be: no row can be written.
    PelkTest::WriteFile(registry / "blocked", "");
    PelkTest::ScopedEnvironmentVariable blocked("PELK_REGISTRY_FOLDER", (registry / "blocked").c_str());
    const HRESULT result = registerServer();
    EXPECT_TRUE(FAILED(result)) << Hex(result);
    // Facility 7 is the Win32 facility, so the failed write's error code comes back wrapped as an
    // HRESULT.
    EXPECT_EQ(HRESULT_FACILITY(result), 7u) << "a Win32 error: " << Hex(result);
}

}  // namespace
