#include "storage/LeftoverSaves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace LeftoverSaves {
namespace {

// QSaveFile's temporary name: the target's name, a dot and six random ASCII letters.
// Random letters almost always mix the cases; a suffix in one case ("backup", "BEFORE")
// may be the user's own name for a copy, so it is left alone.
bool hasSaveTemporaryName(const QString& fileName)
{
    static const QRegularExpression pattern(
        u"^.+\\.[Kk][Ii][Vv]\\.(?=[A-Za-z]*[a-z])(?=[A-Za-z]*[A-Z])[A-Za-z]{6}$"_s);
    return pattern.match(fileName).hasMatch();
}

bool startsWithByteOrderMark(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArrayView("\xEF\xBB\xBF");
}

} // namespace

QStringList CleanUp(const QString& folder, const QDateTime& startedBefore)
{
    QStringList kept;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({u"*.kiv.??????"_s}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!hasSaveTemporaryName(entry.fileName()) || !entry.isFile() || entry.isSymLink())
            continue;
        const QDateTime written = entry.lastModified();
        if (written >= startedBefore || !startsWithByteOrderMark(entry.filePath()))
            continue;
        const QFileInfo record(entry.path() + u'/' + entry.completeBaseName());
        const bool superseded = record.isFile() && record.lastModified() >= written;
        if (!superseded || !QFile::remove(entry.filePath()))
            kept << entry.filePath();
    }
    return kept;
}

} // namespace LeftoverSaves
