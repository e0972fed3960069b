// The status line's button that says which encoding the open archive's byte names were read in,
// with a small menu of its own to read them in another: automatic, and each candidate by name. It
// only reports the choice; the window reads the names again and lists them.
#pragma once

#include <QPushButton>
#include <functional>

#include "engine/nameencoding.h"

class NameEncodingButton : public QPushButton {
public:
    // `chosen` is called on the window thread with the menu entry the user picked.
    NameEncodingButton(QWidget* parent, std::function<void(PelkArchive::NameEncoding)> chosen);

    // Shows `choice` as the checked entry and `used` (what the choice came to) in the button's text.
    void Show(PelkArchive::NameEncoding choice, PelkArchive::NameEncoding used);
};
