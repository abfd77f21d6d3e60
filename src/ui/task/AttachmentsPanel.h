#pragma once

#include <QWidget>

class Dataset;
class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class TdmMain;

// The attachments of the tasks under the selected tree node, as file-type
// icons with the file names, sorted by name. Entries are opened with their
// program from a copy in the temporary folder, or saved where the user says.
// The frame that hosts the panel shows, hides and activates its page on the
// panel's signals.
class AttachmentsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AttachmentsPanel(TdmMain &dm, QWidget *parent = nullptr);

    void InitAttachmentIcons();
    // Refills the list from rows with ATM_ID and ATM_ORGFILE; none or no row hides the page.
    void ShowAttachments(Dataset *attachments);
    void ShowNewAttachment(const QString &path, int id);
    void OpenAttachment(int id);
    void SaveAttachment(int id);
    void SaveAttachment(int id, const QString &caption);

    // The main window's "Attach file to task" and "Remove attachment".
    void AttachFile(int taskId);
    void RemoveAttachment();

    // The selected entry: its id (0 for none) and caption.
    int selectedId() const;
    QString selectedCaption() const;
    bool largeIcons() const { return m_large; }

    QListWidget *AttachView;
    QMenu *mnuAttachments;
    QAction *cmdOpen;
    QAction *cmdSave;
    QAction *cmdLarge;
    QAction *cmdSmall;

signals:
    void pageShown(bool shown);  // show or hide the attachments page
    void pageActivated();        // make the attachments page the active one

public slots:
    void mnuAttachmentsPopup();
    void cmdOpenClick();
    void cmdSaveClick();
    void cmdLargeClick();
    void cmdSmallClick();
    void AttachViewDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // After the desktop found no program for the copy just opened.
    void offerToSave(int id, const QString &caption);
    QListWidgetItem *addEntry(const QString &caption, int id);
    void setLargeIcons(bool large);
    QString title() const;

    TdmMain &m_dm;
    bool m_large = true;
};
