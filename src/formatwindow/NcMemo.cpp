#include "formatwindow/NcMemo.h"

#include "extraction/RuleText.h"
#include "formatwindow/KeyCase.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QFont>
#include <QMenu>

#include <algorithm>

namespace qurlex {

namespace {

const QColor kBackground(0x1e, 0x1e, 0x1e);
const QColor kText(0xff, 0xff, 0xff);
const QColor kSelection(0x26, 0x4f, 0x78);
// The longest selection an input method is told of (bytes).
constexpr long kLongestSelectionTold = 64 * 1024;

// Whether an accessibility client listens, as last told (QAccessible::setActive).
bool accessibility_client = false;

// The memo's accessible while no accessibility client listens (NcMemo.h); otherwise the editor's own.
QAccessibleInterface* memo_accessible(const QString& class_name, QObject* object)
{
    if (class_name != QLatin1String("qurlex::NcMemo") || !object || !object->isWidgetType() || accessibility_client)
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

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
    static const bool factory_installed = [] {
        accessibility_client = QAccessible::isActive();
        QAccessible::installFactory(memo_accessible);
        return true;
    }();
    (void)factory_installed;
    set_change_notices(accessibility_client);
    QAccessible::installActivationObserver(this);
}

void NcMemo::set_change_notices(bool after_too)
{
    // The mask is matched against every bit of a notice, those that tell who made the change
    // (SC_PERFORMED_USER...) too: only the two notices before a change are let through.
    const long mask = after_too ? SC_MODEVENTMASKALL : SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE;
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
}

void NcMemo::accessibilityActiveChanged(bool active)
{
    accessibility_client = active;
    set_change_notices(active);
    // The accessible made for the memo so far is dropped: the next one asked for is of the kind
    // that fits now.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(this))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

NcMemo::~NcMemo()
{
    QAccessible::removeActivationObserver(this);
}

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

QVariant NcMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        break;
    case Qt::ImCurrentSelection:
        // A selection spreading over many lines is not handed over whole at every key either.
        if (SendScintilla(SCI_GETSELECTIONEND) - SendScintilla(SCI_GETSELECTIONSTART) > kLongestSelectionTold)
            return QString();
        return QsciScintilla::inputMethodQuery(query);
    default:
        return QsciScintilla::inputMethodQuery(query);
    }
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const auto line = static_cast<unsigned long>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    const auto* bytes = end > start ? reinterpret_cast<const char*>(SendScintilla(
                                          SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start))
                                    : nullptr;
    // The memo's bytes are UTF-8 or one character per byte; places are counted in the text's units.
    const auto text_of = [&](long from, long to) {
        from = std::clamp(from, start, end);
        to = std::clamp(to, from, end);
        if (!bytes || to <= from)
            return QString();
        const char* at = bytes + (from - start);
        return isUtf8() ? QString::fromUtf8(at, to - from) : QString::fromLatin1(at, to - from);
    };
    switch (query) {
    case Qt::ImSurroundingText: return text_of(start, end);
    case Qt::ImCursorPosition: return int(text_of(start, caret).size());
    case Qt::ImAnchorPosition: return int(text_of(start, SendScintilla(SCI_GETANCHOR)).size());
    case Qt::ImTextBeforeCursor: return text_of(start, caret);
    case Qt::ImTextAfterCursor: return text_of(caret, end);
    default: return QVariant();
    }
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
