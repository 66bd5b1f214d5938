/*
 * Builds the per-user data folder path from the Documents location and reports the program's
 * version, either the one compiled in or the one the application object holds.
 */
#include "store/DataFolder.h"

#include "store/QurLexTypes.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace qurlex {

QString data_folder_in(const QString& documents)
{
    QString folder = documents;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Qurlex/");
}

QString GetMyDocumentPath()
{
    return data_folder_in(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString GetMyAppData()
{
    const QString folder = GetMyDocumentPath();
    // Side effect: each call stores the compiled-in version in the shared app_version; the folder
    // returned does not depend on it.
    app_version = GetApplicationVersion();
    return folder;
}

QString GetApplicationVersion()
{
#ifdef QURLEX_VERSION
    const QString version = QStringLiteral(QURLEX_VERSION);
    if (!version.isEmpty())
        return version;
#endif
    return QStringLiteral("?");
}

QString get_version()
{
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationVersion();
}

}  // namespace qurlex
