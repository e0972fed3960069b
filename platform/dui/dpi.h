// CDPI: the scale of the screen a window is on, as a percentage of 96 dots per inch. Qt already
// lays out in device-independent pixels where the platform scales, so the scale is 100 there.
#pragma once

class QWidget;

class CDPI {
public:
    int GetScale() const { return scale_; }
    int Scale(int value) const { return value * scale_ / 100; }
    // Reads the scale of the screen `widget` is on (or the primary screen).
    void UpdateFrom(const QWidget* widget);

private:
    int scale_ = 100;
};
