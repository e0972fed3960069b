/*
 * Orders list rows with folders first and a case-ignoring name comparison that settles pure ASCII
 * differences itself, and implements the search filter. RowFilter decides when it is built whether
 * the filter could occur in a date or CRC text, so those per-row formattings are skipped
 * otherwise. It also remembers the last type and method string it tested, so rows sharing one
 * string are tested once.
 */
#include "mainwindow/rowordering.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "mainwindow/rowtext.h"

namespace {

// QString::compare ignoring case, answered at once where the names differ in ASCII characters
// before any other; the order is the same.
bool NameLess(const QString& a, const QString& b) {
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t p = x[i].unicode(), q = y[i].unicode();
        // A non-ASCII character before the first difference hands the whole comparison to
        // QString::compare, so all names follow one order.
        if (p >= 0x80 || q >= 0x80) return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        if (p >= 'A' && p <= 'Z') p += 'a' - 'A';
        if (q >= 'A' && q <= 'Z') q += 'a' - 'A';
        if (p != q) return p < q;
    }
    // Equal over the shorter length: the shorter name comes first, so "ab" precedes "abc".
    return a.size() < b.size();
}

bool RowLess(const ListItem& a, const ListItem& b) {
    if (a.isFolder != b.isFolder) return a.isFolder;
    return NameLess(a.name, b.name);
}

}  // namespace

void SortRows(std::vector<ListItem>& rows) {
    // Rows already in order are left untouched after this single linear check.
    if (std::is_sorted(rows.begin(), rows.end(), RowLess)) return;
    // Positions are sorted rather than the rows themselves, which are large to move.
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return RowLess(rows[a], rows[b]); });
    std::vector<ListItem> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t position : order)
        sorted.push_back(std::move(rows[position]));
    rows = std::move(sorted);
}

RowFilter::RowFilter(QString lowerFilter) : filter_(std::move(lowerFilter)) {
    // An empty filter allows neither text; the loop clears each flag at the first character that
    // cannot occur in that kind of text.
    mayBeDate_ = mayBeCrc_ = !filter_.isEmpty();
    for (const QChar c : filter_) {
        const char16_t u = c.unicode();
        const bool digit = u >= '0' && u <= '9';
        mayBeDate_ = mayBeDate_ && (digit || u == '-' || u == ':' || u == ' ');
        mayBeCrc_ = mayBeCrc_ && (digit || (u >= 'a' && u <= 'f'));
    }
    // The filter is turned to upper case here and matched byte for byte against the date and CRC
    // characters.
    if (mayBeDate_ || mayBeCrc_) latin1_ = filter_.toUpper().toLatin1();
}

bool RowFilter::Has(const QString& text, SharedText& last) const {
    // The cache is keyed by pointer and length: a row holding the same shared string reuses the
    // answer, while any other string, even one equal in content, is tested again.
    if (text.constData() != last.data || text.size() != last.size)
        last = {text.constData(), text.size(), Has(QStringView(text))};
    return last.matches;
}

bool RowFilter::HasChars(const char* text, size_t size) const {
    const size_t length = static_cast<size_t>(latin1_.size());
    if (length > size) return false;
    // A plain scan over every start position; the texts passed in are 16 or 8 bytes long.
    for (size_t start = 0; start + length <= size; ++start) {
        if (std::memcmp(text + start, latin1_.constData(), length) == 0) return true;
    }
    return false;
}

bool RowFilter::Matches(const ListItem& row) {
    const qsizetype slash = row.path.lastIndexOf(QLatin1Char('/'));
    return Matches(row.name, row.type, row.modified, row.method, row.crc,
                   QStringView(row.path).mid(slash + 1));
}

bool RowFilter::Matches(QStringView name, const QString& type, std::uint64_t modified, const QString& method,
                        std::uint32_t crc, QStringView lastPathComponent) {
    if (Has(name) || Has(type, type_) || Has(method, method_)) return true;
    if (mayBeDate_ && modified != 0) {
        char text[16];
        if (ListDateChars(modified, text)) {
            if (HasChars(text, sizeof text)) return true;
        } else if (Has(QStringView(FormatListDate(modified)))) {
            return true;
        }
    }
    if (mayBeCrc_ && crc != 0) {
        char text[8];
        CrcChars(crc, text);
        if (HasChars(text, sizeof text)) return true;
    }
    return !lastPathComponent.isEmpty() && Has(lastPathComponent);
}

bool RowMatchesFilter(const ListItem& row, const QString& lowerFilter) {
    return RowFilter(lowerFilter).Matches(row);
}
