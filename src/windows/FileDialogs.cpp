/*
 * Builds and runs the open, save and folder dialogs and hands names to the system's opener. The
 * public functions turn a description and an extension into a "label|pattern" filter, convert it
 * to Qt's syntax with qt_name_filter, fill a FileDialogRequest and pass it to whichever runner
 * dialog_runner() holds. ExecuteFile and RunFile likewise go through url_opener(). Both holders
 * are function-local statics, so a replacement made with a set_ function applies to every later
 * call until it is replaced again. Help topics are joined to a base address that a build can set
 * through QURLEX_HELP_BASE_URL.
 */
#include "windows/FileDialogs.h"

#include "store/Messenger.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#ifndef QURLEX_HELP_BASE_URL
#define QURLEX_HELP_BASE_URL "https://www.veskora.example/"
#endif

namespace qurlex {

namespace {

const QString all_files = QStringLiteral("All Files (*.*)|*.*");

// Parented to the active window, so the modal dialog sits over whichever window asked. Cancel
// gives an empty string, and so does an accepted dialog with nothing selected, because value(0) of
// an empty list is empty.
QString run_qt_file_dialog(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder);
    switch (request.mode) {
    case FileDialogRequest::Mode::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Save dialogs never ask about overwriting here; callers such as the export button ask
        // their own question, so the user is not asked twice.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    // Folder mode keeps QFileDialog's default accept mode.
    case FileDialogRequest::Mode::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.filter.isEmpty())
        dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.default_suffix);
    if (!request.proposed_name.isEmpty())
        dialog.selectFile(request.proposed_name);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool open_with_system(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

FileDialogRunner& dialog_runner()
{
    // A function-local static, so the default runner is in place on first use whatever order
    // globals start in.
    static FileDialogRunner runner = run_qt_file_dialog;
    return runner;
}

UrlOpener& url_opener()
{
    static UrlOpener opener = open_with_system;
    return opener;
}

QString without_first_dot(QString extension)
{
    // Removes only the first dot, wherever it stands: ".txt" becomes "txt", and "txt" stays as it
    // is.
    const qsizetype dot = extension.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        extension.remove(dot, 1);
    return extension;
}

// The extension as Qt's default suffix: "*" means none.
QString qt_suffix(const QString& extension)
{
    return extension == QLatin1String("*") ? QString() : extension;
}

// "*.*;*.txt" -> "* *.txt"
QString qt_patterns(const QString& pattern)
{
    // Empty pieces are dropped, so "*.txt;" yields just "*.txt".
    QStringList patterns = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
    }
    return patterns.join(QLatin1Char(' '));
}

QString qt_filter_entry(const QString& label, const QString& pattern)
{
    // For label "Text Files (*.txt)" and pattern "*.txt", bracketed is "(*.txt)", head becomes
    // "Text Files", and the result is "Text Files (*.txt)". With "All Files (*.*)" and "*.*" it is
    // "All Files (*)".
    const QString bracketed = QLatin1Char('(') + pattern + QLatin1Char(')');
    QString head = label;
    if (label.endsWith(bracketed))
        head = label.chopped(bracketed.size()).trimmed();
    return head + QStringLiteral(" (") + qt_patterns(pattern) + QLatin1Char(')');
}

}  // namespace

FileDialogRunner set_file_dialog_runner(FileDialogRunner runner)
{
    FileDialogRunner previous = dialog_runner();
    // Calling an empty std::function throws std::bad_function_call, so an empty replacement
    // becomes the default runner instead.
    dialog_runner() = runner ? std::move(runner) : FileDialogRunner(run_qt_file_dialog);
    return previous;
}

UrlOpener set_url_opener(UrlOpener opener)
{
    UrlOpener previous = url_opener();
    url_opener() = opener ? std::move(opener) : UrlOpener(open_with_system);
    return previous;
}

DialogFilter open_dialog_filter(const QString& description, const QString& extension)
{
    // Example: description "Text" and extension ".txt" give "Text Files (*.txt)|*.txt|All Files
    // (*.*)|*.*" with default extension "txt". Without a description the extension keeps its dot.
    QString ext = extension.isEmpty() ? QStringLiteral("*") : extension;
    if (description.isEmpty())
        return {all_files, ext};
    ext = without_first_dot(ext);
    return {description + QStringLiteral(" Files (*.") + ext + QStringLiteral(")|*.") + ext
                + QLatin1Char('|') + all_files,
            ext};
}

DialogFilter save_dialog_filter(const QString& description, const QString& extension)
{
    if (description.isEmpty() && extension.isEmpty())
        return {all_files, QString()};
    const QString ext = without_first_dot(extension);
    // With description "Text" and extension "*", ext is "*", so the list is just all files, and
    // qt_suffix later drops the "*".
    if (description == QLatin1String("*") || ext == QLatin1String("*"))
        return {all_files, ext};
    return {open_dialog_filter(description, ext).filter, ext};
}

QString qt_name_filter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Pairs are read two at a time, so "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" becomes
    // "Text Files (*.txt);;All Files (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << qt_filter_entry(parts[i], parts[i + 1]);
    if (parts.size() % 2 == 1 && !parts.last().isEmpty())
        entries << parts.last();  // a label without a pattern: Qt reads its own
    return entries.join(QStringLiteral(";;"));
}

QString OpenFileDialog(const QString& description, const QString& extension,
                       const QString& initial_folder)
{
    const DialogFilter filter = open_dialog_filter(description, extension);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.filter = qt_name_filter(filter.filter);
    // A default extension of "*" leaves the dialog without a default suffix.
    request.default_suffix = qt_suffix(filter.default_extension);
    request.folder = initial_folder;
    return dialog_runner()(request);
}

QString SaveFileDialog(const QString& description, const QString& extension,
                       const QString& file_name)
{
    const DialogFilter filter = save_dialog_filter(description, extension);
    // split_path supplies the folder the dialog starts in and the name it proposes.
    const PathParts parts = split_path(file_name);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = QStringLiteral("Save File");
    request.filter = qt_name_filter(filter.filter);
    request.default_suffix = qt_suffix(filter.default_extension);
    request.folder = parts.folder;
    request.proposed_name = parts.name;
    return dialog_runner()(request);
}

QString SelectFolder(const QString& initial_folder)
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Folder;
    request.title = QStringLiteral("Select Folder");
    request.folder = initial_folder;
    QString folder = dialog_runner()(request);
    // The trailing "/" lets callers append a file name directly; a cancel stays empty.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QUrl opener_url(const QString& name)
{
    // Static, so the pattern is compiled once. A scheme is a letter followed by letters, digits,
    // "+", "." or "-" and then "://". "C:/x" has no "//" after the colon, so it counts as a local
    // file.
    static const QRegularExpression web_address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (web_address.match(name).hasMatch())
        return QUrl(name, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath());
}

namespace {

// True when the opener took the name (an empty name is nothing to open).
bool open_name(const QString& name)
{
    // An empty name counts as handled, so RunFile shows no message for it.
    return name.isEmpty() || url_opener()(opener_url(name));
}

}  // namespace

void ExecuteFile(const QString& name, const QString& /*parameters*/,
                 const QString& /*default_folder*/, int /*show_mode*/)
{
    open_name(name);
}

void RunFile(const QString& name)
{
    if (open_name(name))
        return;
    // For a web address toLocalFile() is empty, so the message then names no file.
    const QString file = opener_url(name).toLocalFile();
    LocalMessage(QStringLiteral("Cannot Open Help"),
                 QStringLiteral("No program to show it was found. The manual is the file\r\n") + file, 0);
}

QString help_base_address()
{
    QString base = QStringLiteral(QURLEX_HELP_BASE_URL);
    // The "/" is added only when missing, so a base that already ends with one is not doubled.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString web_help_address(const QString& topic)
{
    if (topic.contains(QLatin1String("http")))
        return topic;
    return help_base_address() + topic;
}

void ShowWebHelp(const QString& topic)
{
    ExecuteFile(web_help_address(topic), QString(), QString(), 0);
}

void show_help_file()
{
    // The back-slashes stay in the address as written, because web_help_address appends the topic
    // unchanged.
    ShowWebHelp(QStringLiteral("Qurlex\\help\\index.htm"));
}

}  // namespace qurlex
