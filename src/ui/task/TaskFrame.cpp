/*
 * Shows one task record on three tabs: details bound through dsTask to data-aware editors, notes
 * in a rich editor, and attachments. ShowTask rebinds the source, sets read-only states from the
 * user's role, and loads the pickers, slider and checkbox, which are not bound to fields, while
 * m_showing mutes description notices. Edits are posted on Enter, when the focus leaves the frame,
 * or through writeBack, which edits, changes and posts in one attempt. setDataModule must be
 * called before the attachments or lookups work: it swaps the placeholder list for an
 * AttachmentsPanel and binds the lookup lists and their still-there checks.
 */
#include "ui/task/TaskFrame.h"

#include "data/MainDM.h"
#include "platform/Help.h"
#include "platform/Messages.h"
#include "platform/Shell.h"
#include "ui/main/HelpContext.h"
#include "ui/main/ToolIcons.h"
#include "ui/task/AttachmentsPanel.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DbDatePicker.h"
#include "ui/widgets/DbEdit.h"
#include "ui/widgets/DbLookupCombo.h"
#include "ui/widgets/DbRichEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Field names used in more than one place below.
const QString kDesc = QStringLiteral("TSK_DESC");
const QString kComplete = QStringLiteral("TSK_COMPLETE");
const QString kCompleteDate = QStringLiteral("TSK_COMPLETEDATE");

// The label's mnemonic moves the focus to its buddy control.
QLabel *label(const char *text, const char *name, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// With no focus policy, Tab skips these buttons; they are also left out of the tab order set
// below.
QToolButton *mailButton(const char *name, const char *hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(hint));
    b->setIcon(ToolIcons::tile(QStringLiteral("@"), QColor(0x1f, 0x4e, 0x8c)));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Treats an invalid variant and a null one alike as no value.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

} // namespace

TfraTaskControl::TfraTaskControl(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TaskControl"));
    setHelpContext(this, Help::TaskDetails);

    dsTask = new DataSource(this);
    dsTask->setObjectName(QStringLiteral("dsTask"));
    dsTypes = new DataSource(this);
    dsTypes->setObjectName(QStringLiteral("dsTypes"));
    dsPeople = new DataSource(this);
    dsPeople->setObjectName(QStringLiteral("dsPeople"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setTabPosition(QTabWidget::South);
    PageControl->setDocumentMode(true);

    // The pages are created without a parent; addTab reparents them into the tab widget.
    tsTask = new QWidget;
    tsTask->setObjectName(QStringLiteral("tsTask"));
    tsNotes = new QWidget;
    tsNotes->setObjectName(QStringLiteral("tsNotes"));
    tsAttachments = new QWidget;
    tsAttachments->setObjectName(QStringLiteral("tsAttachments"));
    PageControl->addTab(tsTask, QStringLiteral("Tas&k"));
    PageControl->addTab(tsNotes, QStringLiteral("&Notes"));
    PageControl->addTab(tsAttachments, QStringLiteral("Attach&ments"));

    buildTaskPage();

    // The notes are bound to TSK_NOTES on the same source as the details, so one edit and post
    // covers both.
    Editor = new DbRichEdit(tsNotes);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setDataSource(dsTask);
    Editor->setDataField(QStringLiteral("TSK_NOTES"));
    auto *notes = new QVBoxLayout(tsNotes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->addWidget(Editor);

    // Stands in for the attachments panel until the data module arrives.
    AttachView = new QListWidget(tsAttachments);
    auto *attachments = new QVBoxLayout(tsAttachments);
    attachments->setContentsMargins(0, 0, 0, 0);
    attachments->addWidget(AttachView);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    // Every tab starts hidden; ShowTask and the attachments panel's signals reveal them.
    setPageVisible(tsTask, false);
    setPageVisible(tsNotes, false);
    setPageVisible(tsAttachments, false);
    connect(PageControl, &QTabWidget::currentChanged, this, &TfraTaskControl::pageChanged);

    // The frame saves a pending edit when the focus leaves it for another
    // control, here or in another of our windows; a message box or a menu
    // taking the focus for a while, or another program, does not count.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Only a move from a widget inside the frame to a widget outside it counts. When no widget
        // receives the focus, as happens when another program becomes active, now is null and
        // nothing is posted.
        if (old && isAncestorOf(old) && now && !isAncestorOf(now) && !QApplication::activeModalWidget()
            && !QApplication::activePopupWidget())
            FrameExit();
    });
    // Three signals lead to TaskDescriptionChange, which drops repeats itself, so one change
    // firing several of them gives at most one notice.
    connect(dsTask, &DataSource::fieldChanged, this, [this] { TaskDescriptionChange(); });
    connect(dsTask, &DataSource::stateChanged, this, [this] { TaskDescriptionChange(); });
    connect(dsTask, &DataSource::currentChanged, this, [this] { TaskDescriptionChange(); });
}

void TfraTaskControl::buildTaskPage()
{
    edDescription = new DbEdit(tsTask);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setToolTip(QStringLiteral("Edit Task Description"));
    edDescription->setDataField(kDesc);
    // The tree names the task by it: it cannot be empty.
    edDescription->check = [](const QVariant &v) {
        return isNull(v) || v.toString().trimmed().isEmpty() ? QStringLiteral("The task needs a description.") : QString();
    };

    cmbAssignTo = new DbLookupCombo(tsTask);
    cmbAssignTo->setObjectName(QStringLiteral("cmbAssignTo"));
    cmbAssignTo->setDataField(QStringLiteral("TSK_CURASSIGNID"));
    btnMailResponsible = mailButton("btnMailResponsible", "Send mail to the assignee", tsTask);
    // The date pickers have no data field. ShowTask loads them, and userDateChanged writes the
    // user's choice back.
    dpEstimateDate = new DbDatePicker(tsTask);
    dpEstimateDate->setObjectName(QStringLiteral("dpEstimateDate"));

    cmbIssuedBy = new DbLookupCombo(tsTask);
    cmbIssuedBy->setObjectName(QStringLiteral("cmbIssuedBy"));
    cmbIssuedBy->setDataField(QStringLiteral("TSK_ISSUEDPERSONID"));
    btnMailIssued = mailButton("btnMailIssued", "Send mail to the issuer", tsTask);
    dpIssuedDate = new DbDatePicker(tsTask);
    dpIssuedDate->setObjectName(QStringLiteral("dpIssuedDate"));

    edHours = new DbEdit(tsTask);
    edHours->setObjectName(QStringLiteral("edHours"));
    edHours->setDataField(QStringLiteral("TSK_ESTIMATEHOURS"));
    edHours->setAlignment(Qt::AlignRight);
    // An empty hours value is allowed; only a negative number is refused.
    edHours->check = [](const QVariant &v) {
        return !isNull(v) && v.toDouble() < 0 ? QStringLiteral("Estimated hours cannot be negative.") : QString();
    };
    edComplete = new DbEdit(tsTask);
    edComplete->setObjectName(QStringLiteral("edComplete"));
    edComplete->setDataField(kComplete);
    edComplete->setAlignment(Qt::AlignRight);
    // Example: -1 or 101 is refused, while 0, 100 or an empty value passes.
    edComplete->check = [](const QVariant &v) {
        return !isNull(v) && (v.toInt() < 0 || v.toInt() > 100)
                   ? QStringLiteral("Percent complete must be between 0 and 100.")
                   : QString();
    };
    // The checkbox is not bound to a field; its checked state mirrors whether TSK_COMPLETEDATE is
    // set.
    chkApprove = new QCheckBox(tsTask);
    chkApprove->setObjectName(QStringLiteral("chkApprove"));
    chkApprove->setToolTip(QStringLiteral("Approved"));
    chkApprove->setAccessibleName(QStringLiteral("Approved"));
    cmbType = new DbLookupCombo(tsTask);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->setDataField(QStringLiteral("TSK_TYPEID"));

    // The slider mirrors TSK_COMPLETE over 0 to 100. UpdateBar sets it from the record, and losing
    // the focus writes it back.
    progComplete = new QSlider(Qt::Horizontal, tsTask);
    progComplete->setObjectName(QStringLiteral("progComplete"));
    progComplete->setRange(0, 100);
    progComplete->setSingleStep(1);
    progComplete->setPageStep(10);
    progComplete->setTickPosition(QSlider::NoTicks);
    progComplete->setFocusPolicy(Qt::StrongFocus);

    for (DbEdit *e : {edDescription, edHours, edComplete})
        e->setDataSource(dsTask);
    for (DbLookupCombo *c : {cmbAssignTo, cmbIssuedBy, cmbType})
        c->setDataSource(dsTask);

    laAssignTo = label("&Assign To", "laAssignTo", cmbAssignTo, tsTask);
    laEstimateDate = label("Estimate &Date", "laEstimateDate", dpEstimateDate, tsTask);
    laIssuedBy = label("Issued &By", "laIssuedBy", cmbIssuedBy, tsTask);
    laIssuedDate = label("Iss&ued Date", "laIssuedDate", dpIssuedDate, tsTask);
    laHours = label("&Estim. Hours", "laHours", edHours, tsTask);
    laComplete = label("% Comp&lete", "laComplete", edComplete, tsTask);
    laType = label("T&ype", "laType", cmbType, tsTask);

    // The width fits "00000.00" plus 12 pixels of padding; the percent box fits four digits.
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000.00")) + 12;
    edHours->setMaximumWidth(numberWidth);
    edComplete->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("1000")) + 12);

    auto *grid = new QGridLayout(tsTask);
    grid->setContentsMargins(4, 4, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    grid->addWidget(edDescription, 0, 0, 1, 5);
    grid->addWidget(laAssignTo, 1, 0);
    grid->addWidget(cmbAssignTo, 1, 1);
    grid->addWidget(btnMailResponsible, 1, 2);
    grid->addWidget(laEstimateDate, 1, 3);
    grid->addWidget(dpEstimateDate, 1, 4);
    grid->addWidget(laIssuedBy, 2, 0);
    grid->addWidget(cmbIssuedBy, 2, 1);
    grid->addWidget(btnMailIssued, 2, 2);
    grid->addWidget(laIssuedDate, 2, 3);
    grid->addWidget(dpIssuedDate, 2, 4);
    auto *row4 = new QHBoxLayout;
    row4->setSpacing(4);
    row4->addWidget(edHours);
    row4->addSpacing(8);
    row4->addWidget(laComplete);
    row4->addWidget(edComplete);
    row4->addWidget(chkApprove);
    row4->addSpacing(8);
    row4->addWidget(laType);
    row4->addWidget(cmbType, 1);
    grid->addWidget(laHours, 3, 0);
    grid->addLayout(row4, 3, 1, 1, 4);
    grid->addWidget(progComplete, 4, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    // The empty row 5 takes any extra height, so the controls stay at the top.
    grid->setRowStretch(5, 1);

    QWidget *order[] = {edDescription, cmbAssignTo, dpEstimateDate, cmbIssuedBy, dpIssuedDate,
                        edHours, edComplete, chkApprove, cmbType, progComplete};
    // Chains each widget to the next, so Tab runs from the description down to the slider.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(dpEstimateDate, &DbDatePicker::userDateChanged, this, &TfraTaskControl::dpEstimateDateChange);
    connect(dpIssuedDate, &DbDatePicker::userDateChanged, this, &TfraTaskControl::dpIssuedDateChange);
    connect(chkApprove, &QCheckBox::clicked, this, &TfraTaskControl::chkApproveClick);
    connect(btnMailResponsible, &QToolButton::clicked, this, &TfraTaskControl::btnMailResponsibleClick);
    connect(btnMailIssued, &QToolButton::clicked, this, &TfraTaskControl::btnMailIssuedClick);
    for (DbLookupCombo *c : {cmbAssignTo, cmbIssuedBy, cmbType})
        connect(c, &DbLookupCombo::deletePressed, this, [this, c] { LookupsKeyDown(c); });
    // The bar follows the text while the user types, before the value is written to the field.
    connect(edComplete, &QLineEdit::textChanged, this, &TfraTaskControl::UpdateBar);
    connect(dsTask, &DataSource::fieldChanged, this, [this] { UpdateBar(); });
    connect(dsTask, &DataSource::currentChanged, this, &TfraTaskControl::UpdateBar);
    // Enter in the three boxes posts their edit, and focus leaving the slider writes its value
    // back.
    for (QWidget *w : {static_cast<QWidget *>(edDescription), static_cast<QWidget *>(edHours),
                       static_cast<QWidget *>(edComplete), static_cast<QWidget *>(progComplete)})
        w->installEventFilter(this);
}

QString TfraTaskControl::stillThere(const QString &table, const QString &key, const QVariant &id, Dataset *list,
                                    const QString &what)
{
    // The lists are snapshots: another console may have deleted the row meanwhile.
    try {
        // The id is bound as a parameter, while the table and key names come from the callers in
        // setDataModule.
        const int n = dm->command()
                          .selectValue(QStringLiteral("select count(*) from %1 where %2 = :ID").arg(table, key), {id})
                          .toInt();
        if (n > 0)
            return QString();
        // The snapshot is re-read through DataSource::attempt so the deleted row drops out of the
        // list; the message is returned in either case.
        DataSource::attempt([&] { list->requery(); });
        return QStringLiteral("This %1 was deleted by another user meanwhile; the list has been read again.").arg(what);
    } catch (const DbError &e) {
        // A database error becomes the check's message, so a failed count also refuses the value.
        return e.text();
    }
}

void TfraTaskControl::setDataModule(TdmMain *dataModule)
{
    dm = dataModule;
    // Only the first non-null module creates the panel; a later call keeps that panel.
    if (dm && !Attachments) {
        Attachments = new AttachmentsPanel(*dm, tsAttachments);
        // replaceWidget hands back the layout item that held the placeholder but leaves the widget
        // itself alive, so the widget is deleted separately. AttachView then points at the panel's
        // list.
        delete tsAttachments->layout()->replaceWidget(AttachView, Attachments); // the old item is ours to free
        delete AttachView;
        AttachView = Attachments->AttachView;
        connect(Attachments, &AttachmentsPanel::pageShown, this,
                [this](bool shown) { setPageVisible(tsAttachments, shown); });
        connect(Attachments, &AttachmentsPanel::pageActivated, this,
                [this] { PageControl->setCurrentWidget(tsAttachments); });
    }
    // With a null module, the lists get null datasets.
    dsPeople->setDataset(dm ? dm->People : nullptr);
    dsTypes->setDataset(dm ? dm->Types : nullptr);
    cmbAssignTo->setListSource(dsPeople->dataset(), QStringLiteral("PRN_ID"), QStringLiteral("PRN_NAME"));
    cmbIssuedBy->setListSource(dsPeople->dataset(), QStringLiteral("PRN_ID"), QStringLiteral("PRN_NAME"));
    cmbType->setListSource(dsTypes->dataset(), QStringLiteral("TYP_ID"), QStringLiteral("TYP_NAME"));
    for (DbLookupCombo *c : {cmbAssignTo, cmbIssuedBy})
        c->check = [this](const QVariant &id) {
            return dm ? stillThere(QStringLiteral("PERSONS"), QStringLiteral("PRN_ID"), id, dm->People,
                                   QStringLiteral("member"))
                      : QString();
        };
    cmbType->check = [this](const QVariant &id) {
        return dm ? stillThere(QStringLiteral("Types"), QStringLiteral("TYP_ID"), id, dm->Types, QStringLiteral("task type"))
                  : QString();
    };
}

Dataset *TfraTaskControl::task() const
{
    return dsTask->dataset();
}

bool TfraTaskControl::startNotesEdit()
{
    // No edit starts without a current row or while the editor is read-only. The result is true
    // only if the dataset really ends in edit state.
    if (!dsTask->hasCurrentRow() || Editor->isReadOnly())
        return false;
    return DataSource::attempt([this] { dsTask->edit(); }) && dsTask->isEditing();
}

void TfraTaskControl::setPageVisible(QWidget *page, bool visible)
{
    PageControl->setTabVisible(PageControl->indexOf(page), visible);
}

void TfraTaskControl::ShowTask(Dataset *record)
{
    m_showing = true;
    // The notes tab is shown only when the record has a current row with non-null notes; EditNotes
    // can still show it later.
    const bool notes = record && record->isOpen() && record->recNo() >= 0
                       && !record->fieldByName(QStringLiteral("TSK_NOTES"))->isNull();
    // Coming from a group, a part or nothing, the only page left may have been
    // the attachments: a task then opens on its details.
    const bool taskPageShown = PageControl->isTabVisible(PageControl->indexOf(tsTask));
    // The details tab is shown for any non-null record.
    setPageVisible(tsTask, record != nullptr);
    setPageVisible(tsNotes, notes);
    if (record && !taskPageShown)
        PageControl->setCurrentWidget(tsTask);
    // The pending edit is posted before rebinding, so it reaches the record it was made on.
    PostPendingEdit();
    dsTask->setDataset(record);
    // With no record, the remembered description and id are reset, so later field signals rename
    // nothing.
    if (!record) {
        m_description.clear();
        m_taskId = 0;
        m_showing = false;
        return;
    }
    const bool hasRow = record->isOpen() && record->recNo() >= 0;
    auto value = [&](const char *name) {
        return hasRow ? record->fieldByName(QString::fromLatin1(name))->value() : QVariant();
    };
    // Pickers keep their date when the task has none.
    const QVariant estimate = value("TSK_ESTIMATEDATE"), issued = value("TSK_ISSUEDATE");
    if (!isNull(estimate))
        dpEstimateDate->setDateQuietly(estimate.toDateTime().date());
    if (!isNull(issued))
        dpIssuedDate->setDateQuietly(issued.toDateTime().date());
    progComplete->setValue(value("TSK_COMPLETE").toInt());
    {
        // The blocker keeps the checkbox from emitting signals while it is loaded.
        const QSignalBlocker quiet(chkApprove);
        chkApprove->setChecked(!isNull(value("TSK_COMPLETEDATE")));
    }
    const bool manager = dm && dm->IsManager();
    const QVariant assignee = value("TSK_CURASSIGNID");
    // Managers may always change completion, and others only when they are the assignee. Example:
    // user 7 on a task assigned to 7 may change it, but on one assigned to 8 may not.
    m_mayComplete = manager || (dm && !isNull(assignee) && assignee.toInt() == dm->UserID());
    applyApproveLock();

    // For non-managers everything is read-only or disabled except percent complete, which
    // applyApproveLock controls.
    for (DbEdit *e : {edDescription, edHours})
        e->setReadOnly(!manager);
    for (DbLookupCombo *c : {cmbAssignTo, cmbIssuedBy, cmbType})
        c->setReadOnly(!manager);
    Editor->setReadOnly(!manager);
    for (QWidget *w : {static_cast<QWidget *>(dpEstimateDate), static_cast<QWidget *>(dpIssuedDate),
                       static_cast<QWidget *>(chkApprove)})
        w->setEnabled(manager);
    // The remembered description and id let TaskDescriptionChange tell a real rename of this task
    // from a reload.
    m_description = hasRow ? record->fieldByName(kDesc)->asString() : QString();
    m_taskId = hasRow ? record->fieldByName(QStringLiteral("TSK_ID"))->asInteger() : 0;
    m_showing = false;
}

void TfraTaskControl::applyApproveLock()
{
    // Percent complete stays editable only while the task is unapproved and the user may change
    // it. The tooltip explains the lock only when the user lacks the right.
    const bool open = !chkApprove->isChecked() && m_mayComplete;
    edComplete->setEnabled(open);
    progComplete->setEnabled(open);
    const QString why = m_mayComplete ? QString() : TdmMain::WhoChangesComplete();
    edComplete->setToolTip(why);
    progComplete->setToolTip(why);
}

void TfraTaskControl::PostPendingEdit()
{
    if (!dsTask->isEditing() || m_posting)
        return;
    // m_posting stays true during the post and is restored on return, even on an exception. This
    // stops a nested call, for example from FrameExit when an error box moves the focus.
    const QScopedValueRollback<bool> posting(m_posting, true);
    try {
        dsTask->post();
    } catch (const Abort &) {
        Messages::instance().error(AppInfo::title(), QStringLiteral("Operation aborted"));
    } catch (const DbError &e) {
        Messages::instance().error(AppInfo::title(), e.text());
    }
}

void TfraTaskControl::FrameExit()
{
    PostPendingEdit();
}

void TfraTaskControl::writeBack(const std::function<void(Dataset &)> &change)
{
    Dataset *ds = dsTask->dataset();
    // Does nothing when there is no open record with a current row.
    if (!ds || !ds->isOpen() || ds->recNo() < 0)
        return;
    // Edit, change and post run together inside one DataSource::attempt.
    DataSource::attempt([&] {
        dsTask->edit();
        change(*ds);
        dsTask->post();
    });
}

void TfraTaskControl::dpEstimateDateChange()
{
    writeBack([this](Dataset &ds) { ds.fieldByName(QStringLiteral("TSK_ESTIMATEDATE"))->setValue(dpEstimateDate->date()); });
}

void TfraTaskControl::dpIssuedDateChange()
{
    writeBack([this](Dataset &ds) { ds.fieldByName(QStringLiteral("TSK_ISSUEDATE"))->setValue(dpIssuedDate->date()); });
}

void TfraTaskControl::progCompleteExit()
{
    writeBack([this](Dataset &ds) { ds.fieldByName(kComplete)->setValue(progComplete->value()); });
}

void TfraTaskControl::LookupsKeyDown(DbLookupCombo *list)
{
    if (list->isReadOnly())
        return;
    // Read-only combos ignore Delete; otherwise the combo's own data field is cleared.
    writeBack([list](Dataset &ds) { ds.fieldByName(list->dataField())->clear(); });
}

void TfraTaskControl::chkApproveClick()
{
    // The lock is applied first, so the complete controls follow the new check state even if the
    // write fails.
    applyApproveLock();
    writeBack([this](Dataset &ds) {
        Field *complete = ds.fieldByName(kComplete);
        // Approving stamps today's date and sets 100. Unapproving clears the date and lowers
        // exactly 100 to 99, so an unapproved task never shows as fully complete; for example, 80
        // stays 80.
        if (chkApprove->isChecked()) {
            ds.fieldByName(kCompleteDate)->setValue(QDate::currentDate());
            complete->setValue(100);
        } else {
            ds.fieldByName(kCompleteDate)->clear();
            if (complete->asInteger() == 100)
                complete->setValue(99);
        }
    });
}

void TfraTaskControl::UpdateBar()
{
    const Field *complete = dsTask->field(kComplete);
    // The slider shows 0 when the field is missing or there is no current row.
    progComplete->setValue(complete && dsTask->hasCurrentRow() ? complete->asInteger() : 0);
}

bool TfraTaskControl::PostEdit(DbEdit *box)
{
    bool handled = false;
    Dataset *ds = dsTask->dataset();
    // Enter counts as handled only when the box is bound and the dataset is in edit state, and the
    // post runs only if writeToField succeeds. Otherwise the key passes on.
    if (box->field() && ds && ds->state() == Dataset::State::Edit) {
        handled = true;
        if (box->writeToField())
            DataSource::attempt([&] { dsTask->post(); });
    }
    // The bar is refreshed for the complete box whatever the outcome.
    if (box == edComplete)
        UpdateBar();
    return handled;
}

void TfraTaskControl::mailTo(const QString &column)
{
    const Field *f = dsTask->field(column);
    // Nothing happens without a module, a field, a current row or a person id.
    if (!dm || !f || !dsTask->hasCurrentRow() || f->isNull())
        return;
    Shell::instance().openUrl(QUrl(QStringLiteral("mailto:%1").arg(dm->GetPersonMail(f->asInteger()))));
}

void TfraTaskControl::btnMailResponsibleClick() { mailTo(QStringLiteral("TSK_CURASSIGNID")); }

void TfraTaskControl::btnMailIssuedClick() { mailTo(QStringLiteral("TSK_ISSUEDPERSONID")); }

void TfraTaskControl::TaskDescriptionChange()
{
    // Muted while ShowTask loads a record.
    if (m_showing)
        return;
    const Field *f = dsTask->field(kDesc);
    const Field *id = dsTask->field(QStringLiteral("TSK_ID"));
    // The record re-read for another task before it is shown renames nothing.
    if (!f || !id || !dsTask->hasCurrentRow() || id->asInteger() != m_taskId)
        return;
    const QString text = f->asString();
    // Unchanged text emits nothing.
    if (text == m_description)
        return;
    m_description = text;
    emit descriptionChanged(text);
}

void TfraTaskControl::EditNotes()
{
    // Shows the notes tab even when the task has no notes yet, so the user can start them.
    setPageVisible(tsNotes, true);
    PageControl->setCurrentWidget(tsNotes);
    Editor->setFocus();
}

void TfraTaskControl::InitAttachmentIcons()
{
    if (Attachments)
        Attachments->InitAttachmentIcons();
}

void TfraTaskControl::ShowAttachments(Dataset *attachments)
{
    if (Attachments)
        Attachments->ShowAttachments(attachments);
    else
        setPageVisible(tsAttachments, false);
}

bool TfraTaskControl::attachmentSelected() const
{
    // Only on the page the user looks at: Ctrl+U on the notes must not delete an unseen file.
    return Attachments && PageControl->currentWidget() == tsAttachments
           && PageControl->isTabVisible(PageControl->indexOf(tsAttachments)) && Attachments->selectedId() != 0;
}

bool TfraTaskControl::notesPageActive() const
{
    // True only when the notes tab is both current and visible.
    return PageControl->currentWidget() == tsNotes && PageControl->isTabVisible(PageControl->indexOf(tsNotes));
}

QTextCharFormat TfraTaskControl::CurrentTextAttributes() const
{
    const QTextCursor cursor = Editor->textCursor();
    // With a selection, the format comes from the cursor. Without one, the editor's current format
    // is used, which is what the next typed text would get.
    if (cursor.hasSelection())
        return cursor.charFormat();
    return Editor->currentCharFormat();
}

bool TfraTaskControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (DbEdit *box : {edDescription, edHours, edComplete})
                if (watched == box && PostEdit(box))
                    return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == progComplete) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Losing the focus to another window or to a popup does not write; any other move writes
        // the slider value back.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            progCompleteExit();
    }
    return QFrame::eventFilter(watched, event);
}
