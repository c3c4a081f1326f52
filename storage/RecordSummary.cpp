#include "storage/RecordSummary.h"

#include "storage/RecordFacts.h"
#include "storage/TextFiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A stem of a file name stays readable and far below every system's path limits.
constexpr qsizetype kMaxPartLength = 40;

// Letters and digits of any script survive, accents are taken off Latin letters, and
// everything else becomes one hyphen: no separators, no characters Windows refuses,
// no leading dot, no trailing dot or space.
QString foldPart(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    bool gap = false;
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        if (c == u'\'' || c == u'\u2019')
            continue; // O'Brien -> OBrien
        if (c.isLetterOrNumber()) {
            if (gap && !out.isEmpty())
                out += u'-';
            gap = false;
            out += c;
        } else {
            gap = true;
        }
    }
    return out.left(kMaxPartLength);
}

// Names Windows keeps for devices, with any extension.
bool isDeviceName(const QString& stem)
{
    static const QRegularExpression device(u"^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(stem).hasMatch();
}

} // namespace

QString RecordSummary::patientName() const
{
    if (!lastName.isEmpty() && !firstName.isEmpty())
        return lastName + u", "_s + firstName;
    return lastName.isEmpty() ? firstName : lastName;
}

RecordSummary RecordSummary::fromRecordText(const QString& text)
{
    RecordSummary summary;
    const QByteArray utf8 = text.toUtf8();
    // A record's few fields are read without building the rest, which may be megabytes of
    // notes; anything that reader does not take (another version, a ticked box where a
    // name belongs) goes through the whole document as before.
    RecordFacts facts;
    const bool read = ReadRecordFacts(utf8, facts);
    const bool ticked = facts.lastName == u"true" || facts.firstName == u"true";
    if (read && !ticked) {
        summary.isRecord = true;
        summary.lastName = facts.lastName.simplified();
        summary.firstName = facts.firstName.simplified();
        if (QDate::fromString(facts.visitDate, Qt::ISODate).isValid())
            summary.visitDate = facts.visitDate;
        return summary;
    }
    const QJsonDocument document = QJsonDocument::fromJson(utf8);
    summary.isRecord = document.object().value(u"format"_s).toString() == u"kestrova-record"_s;
    const QJsonObject shared = document.object().value(u"shared"_s).toObject();
    const QJsonObject patient = shared.value(u"patient"_s).toObject();
    summary.lastName = patient.value(u"lastName"_s).toString().simplified();
    summary.firstName = patient.value(u"firstName"_s).toString().simplified();
    const QString date = shared.value(u"visit"_s).toObject().value(u"examDate"_s).toString();
    if (QDate::fromString(date, Qt::ISODate).isValid())
        summary.visitDate = date;
    return summary;
}

RecordSummary RecordSummary::fromFile(const QString& path)
{
    QString text;
    if (!ReadUtf8File(path, text))
        return {};
    return fromRecordText(text);
}

QString ProposedRecordFileName(const RecordSummary& summary)
{
    QStringList parts;
    for (const QString& part : {summary.lastName, summary.firstName, summary.visitDate}) {
        const QString folded = foldPart(part);
        if (!folded.isEmpty())
            parts << folded;
    }
    QString stem = parts.join(u'-');
    if (stem.isEmpty() || !summary.hasPatient())
        stem = parts.isEmpty() ? u"occupational-record"_s : u"occupational-record-"_s + stem;
    if (isDeviceName(stem))
        stem += u"-record"_s;
    return stem + u".kiv"_s;
}

QString UniqueRecordPath(const QString& folder, const QString& fileName)
{
    const QString base = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(base))
        return base;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = suffix.isEmpty() ? fileName : fileName.chopped(suffix.size());
    for (int n = 2;; ++n) {
        const QString candidate = QDir(folder).filePath(stem + u'-' + QString::number(n) + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
