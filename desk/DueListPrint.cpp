#include "desk/DueListPrint.h"

#include "desk/DeskTexts.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The sheet's measures, in CSS pixels; the style sheet below uses the same numbers.
constexpr double kFont = 11;       // cells and lines under the title
constexpr double kLine = 14;       // their line height
constexpr double kTitleLine = 20;  // the title's line height (16 px type)
constexpr double kCellPadding = 5; // each side of a cell
constexpr double kRowExtra = 2 + 2 + 1; // padding above and below, the rule under a row
constexpr double kHeaderExtra = 2 + 2 + 2;
constexpr double kHeadingGap = 2 + 6;   // under the title, under the heading
constexpr double kFooter = 6 + kLine;   // "Page N of M" and the space above it
// The page's wrapping is not known here: widths are estimated on the wide side, and a
// sheet is kept short of the page, so a sheet never runs onto a second page.
constexpr double kSpare = 16;

// A generous estimate of a character's width, in ems, in Arial or its metric twins.
double charWidth(QChar c)
{
    if (c.unicode() >= 0x1100)
        return 1.0;
    if (c == u' ')
        return 0.3;
    if (c.isUpper())
        return 0.75;
    if (c.isLetterOrNumber())
        return 0.6;
    return 0.65;
}

double textWidth(const QString& text, double font, bool bold)
{
    double ems = 0;
    for (QChar c : text)
        ems += charWidth(c);
    return ems * font * (bold ? 1.08 : 1.0);
}

// Lines the text takes in `width` pixels, wrapped between words and, for a word wider
// than the width, anywhere.
int lineCount(const QString& text, double width, double font, bool bold)
{
    width = std::max(width, font);
    const double space = textWidth(u" "_s, font, bold);
    int lines = 1;
    double used = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        double w = textWidth(word, font, bold);
        if (used > 0 && used + space + w <= width) {
            used += space + w;
            continue;
        }
        if (used > 0)
            ++lines;
        while (w > width) {
            ++lines;
            w -= width;
        }
        used = w;
    }
    return lines;
}

// Each column as wide as its widest text if they all fit; otherwise the narrow ones keep
// their width and the wide ones share what is left alike. Room to spare goes to all.
QList<double> columnWidths(const QList<QStringList>& table, qsizetype columns, double total)
{
    QList<double> natural(columns, 0);
    for (qsizetype row = 0; row < table.size(); ++row) {
        for (qsizetype c = 0; c < columns; ++c)
            natural[c] = std::max(natural[c], textWidth(table[row].value(c), kFont, true) + 2 * kCellPadding + 2);
    }
    QList<double> widths(columns, -1);
    double left = total;
    qsizetype open = columns;
    bool fixedOne = true;
    while (open > 0 && fixedOne) {
        fixedOne = false;
        const double share = left / double(open);
        for (qsizetype c = 0; c < columns; ++c) {
            if (widths[c] < 0 && natural[c] <= share) {
                widths[c] = natural[c];
                left -= natural[c];
                --open;
                fixedOne = true;
            }
        }
    }
    if (open > 0) {
        for (double& w : widths) {
            if (w < 0)
                w = left / double(open);
        }
    } else if (left > 0) {
        double sum = 0;
        for (double w : widths)
            sum += w;
        for (double& w : widths)
            w += left * w / sum;
    }
    for (double& w : widths)
        w = std::floor(w);
    return widths;
}

double rowHeight(const QStringList& cells, const QList<double>& widths, bool bold, double extra)
{
    int lines = 1;
    for (qsizetype c = 0; c < widths.size(); ++c)
        lines = std::max(lines, lineCount(cells.value(c), widths[c] - 2 * kCellPadding, kFont, bold));
    return lines * kLine + extra;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

const char16_t kStyle[] =
    u"html, body { margin: 0; padding: 0; }"
    " body { font-family: Arial, 'Liberation Sans', sans-serif; font-size: 11px; line-height: 14px; color: #000; }"
    " .sheet { display: flex; flex-direction: column; }"
    " .sheet + .sheet { break-before: page; }"
    " h1 { font-size: 16px; line-height: 20px; margin: 0 0 2px 0; overflow-wrap: anywhere; }"
    " .about { margin: 0; overflow-wrap: anywhere; }"
    " .heading { margin-bottom: 6px; }"
    " table { table-layout: fixed; border-collapse: separate; border-spacing: 0; }"
    " th, td { box-sizing: border-box; padding: 2px 5px; text-align: left; vertical-align: top;"
    " overflow-wrap: anywhere; white-space: normal; }"
    " th { border-bottom: 2px solid #000; font-weight: bold; }"
    " td { border-bottom: 1px solid #999; }"
    " tr.overdue td { font-weight: bold; }"
    " .page { margin-top: auto; padding-top: 6px; text-align: right; }";

} // namespace

QString DueListPrint::html(const Content& content, const QSizeF& page)
{
    const qsizetype columns = content.header.size();
    // What each row prints: an overdue row says so in words, not only in bold.
    QList<QStringList> rows = content.rows;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        rows[r].resize(columns);
        if (content.overdue.value(r) && !rows[r].contains(DeskTexts::overdue()) && columns > 0)
            rows[r][0] = DeskTexts::overdueMark().arg(rows[r][0]);
    }
    const double width = std::floor(page.width()) - 2;
    QList<QStringList> all{content.header};
    all << rows;
    const QList<double> widths = columnWidths(all, columns, width);

    double headingHeight = kTitleLine * lineCount(content.title, width, 16, true) + kHeadingGap;
    for (const QString& line : content.about)
        headingHeight += kLine * lineCount(line, width, kFont, false);
    const double header = rowHeight(content.header, widths, true, kHeaderExtra);
    const double room = page.height() - headingHeight - header - kFooter - kSpare;

    // Rows to sheets: at least one row on each, so a row taller than a page still prints.
    QList<QList<qsizetype>> sheets{{}};
    double used = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const double h = rowHeight(rows[r], widths, content.overdue.value(r), kRowExtra);
        if (!sheets.last().isEmpty() && used + h > room) {
            sheets.append(QList<qsizetype>());
            used = 0;
        }
        sheets.last() << r;
        used += h;
    }

    QString head = u"<tr>"_s;
    for (qsizetype c = 0; c < columns; ++c)
        head += u"<th style=\"width: %1px\">"_s.arg(widths[c]) + escaped(content.header[c]) + u"</th>"_s;
    head += u"</tr>"_s;
    QString heading = u"<div class=\"heading\"><h1>"_s + escaped(content.title) + u"</h1>"_s;
    for (const QString& line : content.about)
        heading += u"<p class=\"about\">"_s + escaped(line) + u"</p>"_s;
    heading += u"</div>"_s;

    QString out = u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
                  "<title>"_s
                  + escaped(content.title) + u"</title><style>"_s + QString::fromUtf16(kStyle)
                  + u"</style></head><body>\n"_s;
    const int total = int(sheets.size());
    for (int s = 0; s < total; ++s) {
        out += u"<section class=\"sheet\" style=\"min-height: %1px\">"_s.arg(std::floor(page.height()) - 4);
        out += heading;
        out += u"<table style=\"width: %1px\"><thead>"_s.arg(width) + head + u"</thead><tbody>\n"_s;
        if (rows.isEmpty()) {
            out += u"<tr><td colspan=\"%1\">"_s.arg(std::max<qsizetype>(columns, 1)) + escaped(DeskTexts::printNothing())
                   + u"</td></tr>\n"_s;
        }
        for (qsizetype r : sheets[s]) {
            out += content.overdue.value(r) ? u"<tr class=\"overdue\">"_s : u"<tr>"_s;
            for (const QString& cell : rows[r])
                out += u"<td>"_s + escaped(cell) + u"</td>"_s;
            out += u"</tr>\n"_s;
        }
        out += u"</tbody></table><p class=\"page\">"_s + escaped(DeskTexts::pageOf().arg(s + 1).arg(total))
               + u"</p></section>\n"_s;
    }
    out += u"</body></html>\n"_s;
    return out;
}
