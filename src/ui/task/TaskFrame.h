#pragma once

#include <QFrame>
#include <QString>
#include <QTextCharFormat>

class AttachmentsPanel;
class Dataset;
class DataSource;
class DbDatePicker;
class DbEdit;
class DbLookupCombo;
class AttachmentsPanel;
class DbRichEdit;
class QCheckBox;
class QLabel;
class QListWidget;
class QSlider;
class QTabWidget;
class QToolButton;
class TdmMain;

// `TaskControl`: shows and edits the task selected in the tree. Every change
// goes straight into the data module's task record and is saved at set
// moments (Enter, leaving the frame, the next task, the immediate write-backs
// of the pickers, the slider, the approve box and Delete in a list). A manager
// of the project may change everything, anyone else the percent complete only.
class TfraTaskControl : public QFrame
{
    Q_OBJECT
public:
    explicit TfraTaskControl(QWidget *parent = nullptr);

    void setDataModule(TdmMain *dm);

    // Binds the frame to an opened task record, or to none.
    void ShowTask(Dataset *task);
    // Saves a pending edit; a refusal or failure is shown, never passed on.
    void PostPendingEdit();
    void UpdateBar();
    // "Edit task notes": the notes page shown, active and focused.
    void EditNotes();
    bool notesPageActive() const;
    // The attachments page and its list, filled by the tree's selection.
    void InitAttachmentIcons();
    void ShowAttachments(Dataset *attachments);
    // The attachments page is shown and an entry is selected there.
    bool attachmentSelected() const;
    // The character format the notes toolbar acts on.
    QTextCharFormat CurrentTextAttributes() const;
    Dataset *task() const;

    // For the notes toolbar: puts the record into editing; false without a
    // record or for a member, whose notes are read-only.
    bool startNotesEdit();

    // --- Controls --------------------------------------------------------------
    DataSource *dsTask, *dsTypes, *dsPeople;
    QTabWidget *PageControl;
    QWidget *tsTask, *tsNotes, *tsAttachments;
    DbEdit *edDescription, *edHours, *edComplete;
    DbLookupCombo *cmbAssignTo, *cmbIssuedBy, *cmbType;
    QToolButton *btnMailResponsible, *btnMailIssued;
    DbDatePicker *dpEstimateDate, *dpIssuedDate;
    QCheckBox *chkApprove;
    QSlider *progComplete;
    DbRichEdit *Editor;
    QListWidget *AttachView;
    // Made with the data module; until then the page holds an empty list.
    AttachmentsPanel *Attachments = nullptr;
    QLabel *laAssignTo, *laEstimateDate, *laIssuedBy, *laIssuedDate, *laHours, *laComplete, *laType;

    // --- Handlers ----------------------------------------------------------------
    void dpEstimateDateChange();
    void dpIssuedDateChange();
    void progCompleteExit();
    void LookupsKeyDown(DbLookupCombo *list);
    void chkApproveClick();
    void btnMailResponsibleClick();
    void btnMailIssuedClick();
    void FrameExit();

signals:
    // The task's description changed (typed, saved or put back): the tree's node follows.
    void descriptionChanged(const QString &text);
    // The page shown changed (the notes toolbar follows the notes page).
    void pageChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTaskPage();
    void setPageVisible(QWidget *page, bool visible);
    // Puts the record into editing, lets `change` set columns and saves at once.
    void writeBack(const std::function<void(Dataset &)> &change);
    bool PostEdit(DbEdit *box);
    void mailTo(const QString &column);
    void applyApproveLock();
    void TaskDescriptionChange();
    // "" when the row is still stored; otherwise re-reads the list and says why not.
    QString stillThere(const QString &table, const QString &key, const QVariant &id, Dataset *list, const QString &what);

    TdmMain *dm = nullptr;
    QString m_description;
    int m_taskId = 0;
    bool m_showing = false;
    bool m_posting = false;
    bool m_mayComplete = true; // the user is the task's assignee or a manager
};
