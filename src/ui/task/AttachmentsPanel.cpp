/*
 * Lists attachment rows as entries that carry the row id and a file-type icon index in item data
 * roles. The id drives every open, save and delete through the data module. The stored icon index
 * lets the large/small switch redraw every icon without a new lookup. Double-click or Enter asks
 * TfrmAttachOper which operation to run, and the context menu offers the same operations directly.
 * Opening writes a copy into the temporary folder and hands it to the desktop shell, whose
 * callback can lead to an offer to save instead. Filling and adding emit pageShown and
 * pageActivated, so the hosting frame controls the tab.
 */
#include "ui/task/AttachmentsPanel.h"

#include "data/MainDM.h"
#include "data/SafeFileName.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/FileIcons.h"
#include "platform/Messages.h"
#include "platform/Shell.h"
#include "ui/task/AttachOperForm.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Item data roles for the attachment id and the icon's index in FileIcons. They start at
// Qt::UserRole so they never clash with Qt's own roles.
constexpr int IdRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole + 1;

// Entries stand in the order of their names, compared case-sensitively as the
// user's locale sorts them.
class Entry : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    // The list's sorting calls this, because the constructor enables it; a negative
    // localeAwareCompare puts this entry first.
    bool operator<(const QListWidgetItem &other) const override
    {
        return QString::localeAwareCompare(text(), other.text()) < 0;
    }
};

QString withoutFolder(const QString &path)
{
    // Cuts after the last separator of either kind, so both slash styles work. Example: in
    // "C:\docs/a.txt" the '\\' is at 2 and the '/' at 7, so cut is 7 and the result is "a.txt".
    // With no separator, cut is -1 and the whole string is kept.
    const int cut = int(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    return path.mid(cut + 1);
}

} // namespace

AttachmentsPanel::AttachmentsPanel(TdmMain &dm, QWidget *parent)
    : QWidget(parent)
    , AttachView(new QListWidget(this))
    , mnuAttachments(new QMenu(this))
    , m_dm(dm)
{
    setObjectName(QStringLiteral("AttachmentsPanel"));
    AttachView->setObjectName(QStringLiteral("AttachView"));
    // With sorting on, addItem places each new entry by Entry::operator< rather than at the end.
    AttachView->setSortingEnabled(true);
    AttachView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AttachView->setSelectionMode(QAbstractItemView::SingleSelection);
    AttachView->setMovement(QListView::Static);
    AttachView->setResizeMode(QListView::Adjust);
    AttachView->setWordWrap(true);
    AttachView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets Enter on the list run the double-click action.
    AttachView->installEventFilter(this);
    connect(AttachView, &QListWidget::itemDoubleClicked, this, &AttachmentsPanel::AttachViewDblClick);
    // The commands' enabled state is refreshed just before the menu pops up. The point arrives in
    // viewport coordinates and is mapped to the screen.
    connect(AttachView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        mnuAttachmentsPopup();
        mnuAttachments->popup(AttachView->viewport()->mapToGlobal(at));
    });

    mnuAttachments->setObjectName(QStringLiteral("mnuAttachments"));
    cmdOpen = mnuAttachments->addAction(QStringLiteral("&Open"), this, &AttachmentsPanel::cmdOpenClick);
    cmdSave = mnuAttachments->addAction(QStringLiteral("&Save"), this, &AttachmentsPanel::cmdSaveClick);
    cmdLarge = mnuAttachments->addAction(QStringLiteral("&Large icons"), this, &AttachmentsPanel::cmdLargeClick);
    cmdSmall = mnuAttachments->addAction(QStringLiteral("S&mall icons"), this, &AttachmentsPanel::cmdSmallClick);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdLarge->setObjectName(QStringLiteral("cmdLarge"));
    cmdSmall->setObjectName(QStringLiteral("cmdSmall"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AttachView);
    // Starts in large icons, which also sets the view mode and grid that the entries need.
    setLargeIcons(true);
}

void AttachmentsPanel::InitAttachmentIcons()
{
    // Reapplies the current size, which reloads every entry's icon from FileIcons.
    setLargeIcons(m_large);
}

void AttachmentsPanel::ShowAttachments(Dataset *attachments)
{
    // The list is cleared first, so a null, closed or empty dataset leaves an empty list as well
    // as a hidden page.
    AttachView->clear();
    if (!attachments || !attachments->isOpen() || attachments->isEmpty()) {
        emit pageShown(false);
        return;
    }
    emit pageShown(true);
    // The field pointers are looked up once and reused for every row.
    const Field *id = attachments->fieldByName(QStringLiteral("ATM_ID"));
    const Field *file = attachments->fieldByName(QStringLiteral("ATM_ORGFILE"));
    for (int row = 0; row < attachments->recordCount(); ++row)
        addEntry(withoutFolder(attachments->valueAt(row, file).toString()), attachments->valueAt(row, id).toInt());
}

void AttachmentsPanel::ShowNewAttachment(const QString &path, int id)
{
    // The path is first turned to forward slashes so that withoutFolder finds the folder part. The
    // page is then shown and brought to the front, and the new entry is selected and scrolled into
    // view.
    QListWidgetItem *entry = addEntry(withoutFolder(QDir::fromNativeSeparators(path)), id);
    emit pageShown(true);
    emit pageActivated();
    AttachView->setCurrentItem(entry);
    AttachView->scrollToItem(entry);
}

QListWidgetItem *AttachmentsPanel::addEntry(const QString &name, int id)
{
    // Shown as it reads, not as bidirectional controls in it would turn it.
    const QString caption = shownFileName(name);
    auto *entry = new Entry(caption);
    // The index comes from the caption's file name and is kept in IconRole, so setLargeIcons can
    // later pick either size from it.
    const int icon = FileIcons::instance().indexOf(caption);
    entry->setData(IdRole, id);
    entry->setData(IconRole, icon);
    entry->setIcon(QIcon(FileIcons::instance().icon(icon, m_large)));
    entry->setToolTip(caption);
    AttachView->addItem(entry);
    return entry;
}

void AttachmentsPanel::setLargeIcons(bool large)
{
    m_large = large;
    const QSize icon = FileIcons::size(large);
    AttachView->setIconSize(icon);
    if (large) {
        AttachView->setViewMode(QListView::IconMode);
        // The grid is 100 pixels wide and tall enough for the icon plus two text lines and 12
        // pixels, so a name wrapped onto two lines fits. Example: a 32-pixel icon with 15-pixel
        // lines gives 32 + 30 + 12 = 74.
        AttachView->setGridSize(QSize(100, icon.height() + 2 * fontMetrics().height() + 12));
    } else {
        AttachView->setViewMode(QListView::ListMode);
        AttachView->setFlow(QListView::TopToBottom);
        AttachView->setWrapping(true);
        // An invalid size removes the grid, so list mode sizes its rows by their content.
        AttachView->setGridSize(QSize());
    }
    // Set again after the view mode because setViewMode also changes the movement, and IconMode
    // would make it free.
    AttachView->setMovement(QListView::Static);
    // One index names the type in both sets: no new look-up.
    for (int i = 0; i < AttachView->count(); ++i) {
        QListWidgetItem *entry = AttachView->item(i);
        entry->setIcon(QIcon(FileIcons::instance().icon(entry->data(IconRole).toInt(), large)));
    }
}

int AttachmentsPanel::selectedId() const
{
    const QList<QListWidgetItem *> selected = AttachView->selectedItems();
    // Single selection allows at most one entry. The value 0 stands for none, so callers can test
    // the result as false.
    return selected.isEmpty() ? 0 : selected.first()->data(IdRole).toInt();
}

QString AttachmentsPanel::selectedCaption() const
{
    const QList<QListWidgetItem *> selected = AttachView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void AttachmentsPanel::mnuAttachmentsPopup()
{
    // Only the item commands depend on a selection; the icon-size commands stay enabled.
    const bool selected = !AttachView->selectedItems().isEmpty();
    cmdOpen->setEnabled(selected);
    cmdSave->setEnabled(selected);
}

void AttachmentsPanel::cmdOpenClick()
{
    if (const int id = selectedId())
        OpenAttachment(id);
}

void AttachmentsPanel::cmdSaveClick()
{
    if (const int id = selectedId())
        SaveAttachment(id);
}

void AttachmentsPanel::cmdLargeClick()
{
    setLargeIcons(true);
}

void AttachmentsPanel::cmdSmallClick()
{
    setLargeIcons(false);
}

void AttachmentsPanel::AttachViewDblClick()
{
    const int id = selectedId();
    if (!id)
        return;
    // The dialog is parented to the panel's window. Any result other than Accepted, such as
    // Cancel, Escape or closing the dialog, does nothing.
    TfrmAttachOper dialog(window());
    if (Dialogs::instance().exec(dialog) != QDialog::Accepted)
        return;
    if (dialog.operation() == TfrmAttachOper::Open)
        OpenAttachment(id);
    else
        SaveAttachment(id);
}

bool AttachmentsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the Enter key from also reaching the list.
    if (watched == AttachView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AttachViewDblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AttachmentsPanel::OpenAttachment(int id)
{
    // Copies of the same name share one path: a second opening replaces the first.
    const QString caption = selectedCaption();
    // The copy is named after the caption in the temporary folder, made usable as a file name by
    // safeFileName. If writing the copy fails, nothing is handed to the shell.
    const QString path = QDir(QDir::tempPath()).filePath(safeFileName(caption));
    if (!m_dm.SaveAttachmentToFile(path, id))
        return;
    // The desktop may answer a moment later, when the user has moved on.
    QPointer<AttachmentsPanel> self(this);
    // The callback captures the caption by value, because the selection may have changed by the
    // time it runs.
    Shell::instance().openFile(QUrl::fromLocalFile(path), [self, id, caption] {
        if (self)
            self->offerToSave(id, caption);
    });
}

void AttachmentsPanel::offerToSave(int id, const QString &caption)
{
    const QString question = QStringLiteral("There is no program on this computer to open \"%1\".\n\n"
                                            "Save it to a folder of your choice instead?")
                                 .arg(caption);
    // Only a yes answer opens the save dialog, which proposes the same caption.
    if (Messages::instance().question(title(), question))
        SaveAttachment(id, caption);
}

void AttachmentsPanel::SaveAttachment(int id)
{
    // The file name comes from the current selection.
    SaveAttachment(id, selectedCaption());
}

void AttachmentsPanel::SaveAttachment(int id, const QString &caption)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Proposes the caption inside the user's documents folder, or inside the home folder when the
    // platform reports no documents folder.
    const QString proposed = QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(safeFileName(caption));
    const QString chosen = FileDialogs::instance().saveFileName(window(), QStringLiteral("Save attachment"), proposed,
                                                                QStringLiteral("All files (*)"));
    // An empty result means the user cancelled the dialog.
    if (chosen.isEmpty())
        return;
    m_dm.SaveAttachmentToFile(chosen, id);
}

void AttachmentsPanel::AttachFile(int taskId)
{
    const QString file = FileDialogs::instance().openFileName(window(), QStringLiteral("Attach file"), QString(),
                                                              QStringLiteral("All files (*)"));
    if (file.isEmpty())
        return;
    const int id = m_dm.AddAttachment(file, taskId);
    // An id of 0 means the data module did not add the file. Otherwise the entry is added to the
    // list directly, without re-reading the dataset.
    if (id)
        ShowNewAttachment(file, id);
    else
        Messages::instance().error(title(), QStringLiteral("Failed to attach the file!"));
}

void AttachmentsPanel::RemoveAttachment()
{
    const QList<QListWidgetItem *> selected = AttachView->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *entry = selected.first();
    if (!Messages::instance().question(title(), QStringLiteral("Delete the attachment \"%1\"?").arg(entry->text())))
        return;
    // The entry is deleted only after its row was deleted, so a failed delete leaves it listed.
    // Deleting a QListWidgetItem also removes it from the list.
    if (m_dm.DeleteAttachment(entry->data(IdRole).toInt()))
        delete entry;
}

QString AttachmentsPanel::title() const
{
    // Messages carry the title of the top-level window that hosts the panel.
    return window()->windowTitle();
}
