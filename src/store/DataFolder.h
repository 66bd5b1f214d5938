#pragma once
// The per-user data folder and the program's version. Core side: no widgets.

#include <QString>

namespace qurlex {

// documents + "/" (when it does not end with one) + "Qurlex/". Pure.
QString data_folder_in(const QString& documents);

// The data folder: the platform's Documents location made into data_folder_in(). Always ends
// with "/". Creates nothing.
QString GetMyDocumentPath();

// The data folder (GetMyDocumentPath); also sets app_version to GetApplicationVersion().
// Start-up calls it once.
QString GetMyAppData();

// The version compiled into the program from the build's project version; "?" when the build
// gave none.
QString GetApplicationVersion();

// The version the application object offers (QCoreApplication::applicationVersion()); empty
// when none was set or no application object exists.
QString get_version();

}  // namespace qurlex
