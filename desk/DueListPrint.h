#pragma once

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// A due list as a document to print: sheets of a page each, every one with the list's
// heading, the header row and "Page N of M", the rows cut between sheets by their
// height at the paper's width. Every value is written as text, never as markup.
namespace DueListPrint {

struct Content {
    QString title;
    QStringList about; // lines under the title: the range, the date printed, the order
    QStringList header;
    QList<QStringList> rows;
    QList<bool> overdue; // per row
};

// `page` is the printable area of one sheet, in CSS pixels (96 to the inch).
QString html(const Content& content, const QSizeF& page);

} // namespace DueListPrint
