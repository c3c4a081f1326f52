#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

class RecordIndex;

// A driver's earlier DOT visits for the form: the driver key the page sends (JSON text),
// the records index's answer as the page reads it, and the files that answer offered,
// the only ones the page may then ask to open.
class EarlierDotVisits
{
public:
    void setIndex(RecordIndex* index);
    RecordIndex* index() const;

    // The page's answer for `keyText`: {"key": keyText, "visits": [...]} newest first, or
    // {"key": keyText, "error": text}. The record at `excludePath` is left out. False when
    // the key is not one the page sends (nothing to answer).
    bool answer(const QString& keyText, const QString& excludePath, QString& answerText);
    bool offered(const QString& path) const;

    // A lookup waits for the index to be ready; once the index could not open, lookups
    // say so instead of waiting.
    bool waitsForIndex() const { return m_waits; }
    void setWaitsForIndex(bool waits) { m_waits = waits; }
    bool indexFailed() const { return m_indexFailed; }
    void setIndexFailed(bool failed) { m_indexFailed = failed; }

private:
    QPointer<RecordIndex> m_index;
    QSet<QString> m_offered;
    bool m_waits = false;
    bool m_indexFailed = false;
};
