#include "formatwindow/NcMemo.h"

#include "extraction/RuleText.h"
#include "formatwindow/KeyCase.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFont>
#include <QMenu>

namespace qurlex {

namespace {

const QColor kBackground(0x1e, 0x1e, 0x1e);
const QColor kText(0xff, 0xff, 0xff);
const QColor kSelection(0x26, 0x4f, 0x78);

QsciScintilla::EolMode eol_mode_of(const QByteArray& bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    if (cr >= 0 && (lf < 0 || cr < lf))
        return cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? QsciScintilla::EolWindows
                                                               : QsciScintilla::EolMac;
    return QsciScintilla::EolUnix;
}

}  // namespace

NcMemo::NcMemo(QWidget* parent) : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("MyEditor"));
    set_look();
    make_popup_menu();
}

NcMemo::~NcMemo() = default;

void NcMemo::set_look()
{
    setUtf8(false);  // one character per byte until a text says otherwise (load_bytes)
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Scintilla takes the size in points: 10.5 pt is 14 device-independent pixels.
    font.setPointSizeF(10.5);
    setFont(font);
    setColor(kText);
    setPaper(kBackground);
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, kText);
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, kBackground);
    SendScintilla(SCI_STYLECLEARALL);
    setCaretForegroundColor(Qt::white);
    SendScintilla(SCI_SETCARETWIDTH, 2);
    setCaretLineVisible(false);
    setSelectionBackgroundColor(kSelection);
    setSelectionForegroundColor(Qt::white);
    setTabWidth(4);
    setIndentationsUseTabs(true);
    setWrapMode(WrapNone);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    setFrameShape(QFrame::Box);
}

void NcMemo::make_popup_menu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    UpdateHighlight = PopupMenu1->addAction(QStringLiteral("Update Highlight"));
    UpdateHighlight->setObjectName(QStringLiteral("UpdateHighlight"));
    UpdateHighlight->setShortcut(QKeySequence(Qt::Key_F9));
    SaveTestFile = PopupMenu1->addAction(QStringLiteral("Save File As..."));
    SaveTestFile->setObjectName(QStringLiteral("SaveTestFile"));
}

int NcMemo::line_count() const
{
    const int count = int(SendScintilla(SCI_GETLINECOUNT));
    const long last_start = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)(count - 1));
    const long length = SendScintilla(SCI_GETLENGTH);
    return last_start >= length ? count - 1 : count;
}

QByteArray NcMemo::line(int index) const
{
    if (index < 0 || index >= line_count())
        return QByteArray();
    const long start = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)index);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, (unsigned long)index);
    if (end <= start)
        return QByteArray();
    const auto* bytes = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, (unsigned long)start, end - start));
    return bytes ? QByteArray(bytes, end - start) : QByteArray();
}

void NcMemo::load_bytes(const QByteArray& bytes)
{
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    // A text is shown as UTF-8 when it is valid UTF-8, else one character per byte (Latin-1):
    // the reading a run and the previews match rules in.
    memo_encoding = nc_encoding_of(bytes);
    setUtf8(memo_encoding == NcEncoding::utf8);
    // APPENDTEXT takes a length, so a NUL byte in the text does not cut it short.
    if (!bytes.isEmpty())
        SendScintilla(SCI_APPENDTEXT, (unsigned long)bytes.size(), bytes.constData());
    setEolMode(eol_mode_of(bytes));
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0L);
    setModified(false);
}

QByteArray NcMemo::text_bytes() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length <= 0)
        return QByteArray();
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArray(bytes, length);
}

void NcMemo::set_highlight_layer(std::unique_ptr<MemoHighlightLayer> layer)
{
    layer_ = std::move(layer);
}

void NcMemo::InitHighLightArray()
{
    if (layer_)
        layer_->InitHighLightArray();
}

void NcMemo::SetHighLightArrayLines(int from, int to, quint32 colour)
{
    if (layer_)
        layer_->SetHighLightArrayLines(from, to, colour);
}

void NcMemo::SetHighLightArrayChar(int line, int from, int to, quint32 colour)
{
    if (layer_)
        layer_->SetHighLightArrayChar(line, from, to, colour);
}

void NcMemo::UpdateMemo()
{
    viewport()->update();
    update();
}

void NcMemo::trim_line_end(int line)
{
    const long start = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, (unsigned long)line);
    long keep = end;
    while (keep > start) {
        const int c = int(SendScintilla(SCI_GETCHARAT, (unsigned long)(keep - 1)));
        if (c != ' ' && c != '\t')
            break;
        --keep;
    }
    if (keep < end) {
        SendScintilla(SCI_SETTARGETSTART, (unsigned long)keep);
        SendScintilla(SCI_SETTARGETEND, (unsigned long)end);
        SendScintilla(SCI_REPLACETARGET, (unsigned long)0, "");
    }
}

void NcMemo::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && types_small_letter(*event)) {
        std::unique_ptr<QKeyEvent> capital = capital_key_event(*event);
        QsciScintilla::keyPressEvent(capital.get());
        event->setAccepted(capital->isAccepted());
        return;
    }
    const bool new_line = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QsciScintilla::keyPressEvent(event);
    if (new_line) {
        int line = 0, index = 0;
        getCursorPosition(&line, &index);
        if (line > 0)
            trim_line_end(line - 1);
    }
}

void NcMemo::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->exec(event->globalPos());
}

}  // namespace qurlex
