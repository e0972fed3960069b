// Order and search filter of the file list's rows.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "mainwindow/listitem.h"

// Folders before files; by name ignoring case (ordinal after case folding, not locale collation);
// rows that compare equal keep their order. A level already in order is only checked.
void SortRows(std::vector<ListItem>& rows);

// The search filter: whether a row's name, type, date, method or CRC text, or the last component of
// its path, holds the filter's text, ignoring case. Built once per search and used for every row:
// the date and CRC of a row are looked at only when the filter could occur in such a text, and the
// texts rows share (types, methods) are matched once each.
class RowFilter {
public:
    // `lowerFilter` is already lower case and not empty.
    explicit RowFilter(QString lowerFilter);
    bool Matches(const ListItem& row);
    // The same for a row given by its parts (`type` and `method` shared by rows alike).
    bool Matches(QStringView name, const QString& type, std::uint64_t modified, const QString& method,
                 std::uint32_t crc, QStringView lastPathComponent);

private:
    // The last shared text matched and the answer: rows of one type or method share one string.
    struct SharedText {
        const QChar* data = nullptr;
        qsizetype size = -1;
        bool matches = false;
    };
    bool Has(QStringView text) const { return text.contains(filter_, Qt::CaseInsensitive); }
    bool Has(const QString& text, SharedText& last) const;
    bool HasChars(const char* text, size_t size) const;

    QString filter_;
    QByteArray latin1_;       // the filter as Latin-1, for the date and CRC texts
    bool mayBeDate_ = false;  // only digits, "-", ":" and spaces
    bool mayBeCrc_ = false;   // only hex digits
    SharedText type_, method_;
};

// One row against a filter (RowFilter for many rows).
bool RowMatchesFilter(const ListItem& row, const QString& lowerFilter);
