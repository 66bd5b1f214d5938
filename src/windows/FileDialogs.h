#pragma once
// The file operations every window uses: the open, save and folder dialogs with their filter
// strings, and opening documents and web addresses with the system's opener.
//
// Dialog filters are kept in the form "label|pattern|label|pattern" and turned into Qt's
// "label (patterns);;label (patterns)" only when the dialog is built. Both the dialog and the
// opener can be replaced (tests, or a caller that must not block).

#include "files/FilePaths.h"

#include <functional>
#include <QString>
#include <QUrl>

namespace qurlex {

// What one file dialog is asked to show.
struct FileDialogRequest {
    enum class Mode { Open, Save, Folder };
    Mode mode = Mode::Open;
    QString title;             // empty: the platform's default title
    QString filter;            // Qt syntax, see qt_name_filter(); empty for a folder picker
    QString default_suffix;    // added to a typed name without a suffix; empty for none
    QString folder;            // where the dialog starts; empty: its own choice
    QString proposed_name;     // file name proposed in a save dialog
};

// Shows one dialog; returns the chosen full name, or an empty string on cancel.
using FileDialogRunner = std::function<QString(const FileDialogRequest&)>;

// Replaces the dialog runner (an empty function restores the QFileDialog one). Returns the
// previous runner.
FileDialogRunner set_file_dialog_runner(FileDialogRunner runner);

// Opens one URL with the system's opener; the answer is not used.
using UrlOpener = std::function<bool(const QUrl&)>;

// Replaces the opener (an empty function restores QDesktopServices::openUrl). Returns the
// previous opener.
UrlOpener set_url_opener(UrlOpener opener);

// A dialog's filter and default extension in the "label|pattern|..." form.
struct DialogFilter {
    QString filter;
    QString default_extension;  // "*" or empty: none
};

// Filter of the open dialog. An empty extension becomes "*"; with a description the extension
// loses its first "." and the list is "<description> Files (*.<ext>)|*.<ext>|All Files (*.*)|*.*";
// without one it is "All Files (*.*)|*.*".
DialogFilter open_dialog_filter(const QString& description, const QString& extension);

// Filter of the save dialog: "All Files (*.*)|*.*" when both are empty (no default extension),
// or when the description or the extension (without its first ".") is "*"; otherwise as
// open_dialog_filter.
DialogFilter save_dialog_filter(const QString& description, const QString& extension);

// "label|pattern|label|pattern" in Qt's syntax: "label (patterns);;label (patterns)". A label
// that already ends with its pattern in brackets is kept. "*.*" means every file, so it
// becomes "*" (on this platform "*.*" would hide names without a dot).
QString qt_name_filter(const QString& filter);

// Full name of the file chosen to open, or "" on cancel.
QString OpenFileDialog(const QString& description, const QString& extension,
                       const QString& initial_folder);

// Full name chosen to save under, or "" on cancel. file_name is cut as fix_path cuts it: its
// folder part is where the dialog starts, its name part the proposed name. The dialog asks no
// overwrite question; callers ask their own.
QString SaveFileDialog(const QString& description, const QString& extension,
                       const QString& file_name);

// The chosen folder ending with "/", or "" on cancel.
QString SelectFolder(const QString& initial_folder);

// The URL the opener gets for a name: a web address ("scheme://...") as it is, anything else
// as a local file (a relative name taken from the current folder). Pure.
QUrl opener_url(const QString& name);

// Hands name to the system's opener as one single argument, no shell in between. The other
// arguments are accepted and ignored. Failures are not reported; an empty name does nothing.
void ExecuteFile(const QString& name, const QString& parameters, const QString& default_folder,
                 int show_mode);
// Opens a document (the manuals of the Help menu) like ExecuteFile. When the system has no
// program to open it, says so with the message "Cannot Open Help" naming the file, so the user
// can open it some other way.
void RunFile(const QString& name);

// Base address of the maker's help web site; ends with "/".
QString help_base_address();

// The address of a help topic: the topic itself when it holds "http" (case-sensitive),
// otherwise help_base_address() followed by the topic unchanged (back-slashes included).
QString web_help_address(const QString& topic);

// Opens web_help_address(topic) in the user's browser.
void ShowWebHelp(const QString& topic);

// The program's own help page.
void show_help_file();

}  // namespace qurlex
