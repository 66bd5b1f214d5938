#pragma once
// The "Data Link Properties" dialog: the ODBC file DSN and the SQL text of one tool item's or
// one single item's data link. The format window's DataLink buttons open it for the item shown
// in their tab (open_data_link_dialog); "Save and Close" writes the holder (DSN, "&", SQL) back
// into that tab's DataLink button. Created once at start-up, before the format window, it lives
// until the program ends and keeps the texts of its boxes between openings.
//
// Tag, on the dialog and on both edits, names the item kind it was opened for: 1 tool item
// (holder on DataLinkToolButton), 2 single item (holder on DataLinkSingleButton). Any other
// Tag stores nothing.

#include <QDialog>
#include <QLineEdit>
#include <QString>

class QLabel;
class QPushButton;

namespace qurlex {

class FormatWindow;

// An edit that carries the item kind of the dialog, as the opener sets it.
class TagEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    using QLineEdit::QLineEdit;
    int Tag = 0;
};

class DataLinkDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    // Builds the controls and runs FormCreate. The last one created becomes the_data_link_dialog.
    explicit DataLinkDialog(QWidget* parent = nullptr);
    ~DataLinkDialog() override;

    // Takes the style book.
    void FormCreate();
    // Open-file dialog for "dsn" files at last_dsn_folder; a chosen name goes into DSNTextbox
    // as the dialog returns it and marks the item kind of Tag changed. A cancel changes
    // nothing; last_dsn_folder is never updated here.
    void BrowseButtonClick();
    // Writes DSNTextbox + "&" + SQLTextbox into the holder of the format window's DataLink
    // button of Tag, marks that item kind changed (so the next change check saves the item),
    // and closes the dialog with Accepted. Without a format window nothing is stored.
    void SaveButtonClick();

    // What the opener does before showing the dialog: the field name of item_name, the two
    // parts of the holder, and tag on the dialog and both edits.
    void set_item(int tag, const QString& item_name, const QString& holder);
    // Empties DSNTextbox and SQLTextbox (the format window does so when it shows an empty slot).
    void clear_boxes();

    int Tag = 0;

    QLabel* FieldCaptionLabel = nullptr;  // "Get Data From Fieldname:"
    QLabel* FieldNameLabel = nullptr;
    QLabel* DSNCaptionLabel = nullptr;    // "Database DSN File:"
    QPushButton* BrowseButton = nullptr;
    TagEdit* DSNTextbox = nullptr;
    QLabel* SQLCaptionLabel = nullptr;    // "SQL:"
    TagEdit* SQLTextbox = nullptr;
    QPushButton* SaveButton = nullptr;

private:
    void create_controls();
    void mark_item_changed() const;
};

// The one data-link dialog of the program (nullptr before start-up creates it).
extern DataLinkDialog* the_data_link_dialog;

// The holder of a dialog's boxes: DSN, "&", SQL (always holds "&", also when both are empty).
QString data_link_holder(const QString& dsn, const QString& sql);

// The opener's part, for the format window's DataLink buttons: fills the dialog for the item
// (set_item), hooks the dialog's boxes to the format window's empty-slot display
// (attach_data_link_dialog on the_format_window) and shows the dialog modally. Nothing follows when
// it closes. Does nothing without a dialog.
void open_data_link_dialog(int tag, const QString& item_name, const QString& holder,
                           DataLinkDialog* dialog = the_data_link_dialog);

// Lets the window's empty-slot display empty the boxes of the_data_link_dialog (whichever dialog is the
// program's one when it runs).
void attach_data_link_dialog(FormatWindow& window);

}  // namespace qurlex
