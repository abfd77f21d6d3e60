/*
 * Filter dialog for task types, a date range and whether completed tasks show. The constructor
 * builds the widgets and FormCreate loads the current settings from TdmMain, with m_filling
 * keeping DatesChange quiet meanwhile; afterwards DatesChange keeps the range ordered while the
 * user edits. GetCheckedTypes gives the checked type IDs as decimal strings, the same form
 * FormCreate parses back.
 */
#include "ui/review/FilterForm.h"

#include "data/MainDM.h"
#include "platform/Help.h"
#include "ui/main/HelpContext.h"
#include "ui/widgets/DateFormat.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QDateEdit *makePicker(QWidget *parent, const char *name)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(shortDateFormat());
    // Every picker is bounded from firstDay to lastDay until FormCreate widens the range for
    // stored dates outside it.
    picker->setDateRange(TfrmFilter::firstDay(), TfrmFilter::lastDay());
    return picker;
}
} // namespace

TfrmFilter::TfrmFilter(TdmMain *dm, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Filter settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setHelpContext(this, Help::Filter);

    frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("frame"));
    CheckList = new QListWidget(frame);
    CheckList->setObjectName(QStringLiteral("CheckList"));
    // Tall enough for about seven lines of text.
    CheckList->setMinimumHeight(CheckList->fontMetrics().height() * 7);
    chkComplete = new QCheckBox(QStringLiteral("&Show complete tasks"), frame);
    chkComplete->setObjectName(QStringLiteral("chkComplete"));
    chkComplete->setToolTip(QStringLiteral("Chek to see the complete ones and activate again"));
    chkComplete->setLayoutDirection(Qt::RightToLeft); // caption left of the box
    dpFromDate = makePicker(frame, "dpFromDate");
    dpToDate = makePicker(frame, "dpToDate");
    auto *laFrom = new QLabel(QStringLiteral("&From"), frame);
    laFrom->setObjectName(QStringLiteral("laFrom"));
    laFrom->setBuddy(dpFromDate);
    auto *laTo = new QLabel(QStringLiteral("&To"), frame);
    laTo->setObjectName(QStringLiteral("laTo"));
    laTo->setBuddy(dpToDate);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(frame);
    grid->addWidget(CheckList, 0, 0, 1, 4);
    grid->addWidget(chkComplete, 1, 0, 1, 4, Qt::AlignLeft | Qt::AlignAbsolute);
    grid->addWidget(laFrom, 2, 0);
    grid->addWidget(dpFromDate, 2, 1);
    grid->addWidget(laTo, 2, 2);
    grid->addWidget(dpToDate, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(CheckList, chkComplete);
    setTabOrder(chkComplete, dpFromDate);
    setTabOrder(dpFromDate, dpToDate);
    // Cancel comes before OK in the tab order, though OK is laid out first.
    setTabOrder(dpToDate, btnCancel);
    setTabOrder(btnCancel, btnOk);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(dpFromDate, &QDateEdit::dateChanged, this, [this] { DatesChange(dpFromDate); });
    connect(dpToDate, &QDateEdit::dateChanged, this, [this] { DatesChange(dpToDate); });

    FormCreate(dm);
    CheckList->setFocus();
}

QDate TfrmFilter::firstDay()
{
    return QDate(2000, 1, 1);
}

// In a year Y this is the last day of Y + 10, so the bound moves with the clock.
QDate TfrmFilter::lastDay()
{
    // Far enough ahead for next year's plans, whatever year it is.
    return QDate(QDate::currentDate().year() + 10, 12, 31);
}

void TfrmFilter::FormCreate(TdmMain *dm)
{
    // Without a data module the dialog stays empty: no types, the pickers at their defaults, the
    // box unchecked.
    if (!dm)
        return;
    m_filling = true;
    Dataset *types = dm->Types;
    if (types->isOpen()) {
        const Field *id = types->fieldByName(QStringLiteral("TYP_ID"));
        const Field *name = types->fieldByName(QStringLiteral("TYP_NAME"));
        // The loop moves the Types cursor, so its row is put back afterwards; a negative keep is
        // not restored.
        const int keep = types->recNo();
        for (types->first(); !types->eof(); types->next()) {
            auto *line = new QListWidgetItem(name->asString(), CheckList);
            line->setData(Qt::UserRole, id->asInteger());
            // Each line carries its type ID under Qt::UserRole and starts unchecked.
            line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
            line->setCheckState(Qt::Unchecked);
        }
        if (keep >= 0)
            types->setRecNo(keep);
    }
    const QStringList &filter = dm->TypeFilter();
    // An empty stored filter means every type; otherwise each entry is trimmed and read as an ID:
    // " 3" checks type 3, while text that isn't a number, or an ID no line has, checks nothing.
    if (filter.isEmpty()) {
        for (int i = 0; i < CheckList->count(); ++i)
            CheckList->item(i)->setCheckState(Qt::Checked);
    } else {
        for (const QString &entry : filter) {
            bool ok = false;
            const int wanted = entry.trimmed().toInt(&ok);
            for (int i = 0; ok && i < CheckList->count(); ++i) {
                if (CheckList->item(i)->data(Qt::UserRole).toInt() == wanted) {
                    CheckList->item(i)->setCheckState(Qt::Checked);
                    break;
                }
            }
        }
    }
    // A stored range outside the pickers' bounds widens them rather than being cut.
    const QDate from = dm->DateFrom(), to = dm->DateTo();
    // Both pickers get the same widened bounds, so either can show either stored date.
    for (QDateEdit *picker : {dpFromDate, dpToDate}) {
        if (from.isValid() && from < picker->minimumDate())
            picker->setMinimumDate(from);
        if (to.isValid() && to > picker->maximumDate())
            picker->setMaximumDate(to);
    }
    // An invalid stored date leaves the picker on its current date.
    if (from.isValid())
        dpFromDate->setDate(from);
    if (to.isValid())
        dpToDate->setDate(to);
    chkComplete->setChecked(dm->IncludeCompleted());
    m_filling = false;
}

void TfrmFilter::DatesChange(QDateEdit *changed)
{
    // Guards against the load in FormCreate and against re-entry: the setDate below fires
    // dateChanged for the other picker, which returns here at once.
    if (m_filling)
        return;
    m_filling = true;
    // Moves the other picker when the range would invert: with the start on Friday, setting the
    // end to the Monday before pulls the start to that Monday.
    if (changed == dpToDate && dpFromDate->date() > dpToDate->date())
        dpFromDate->setDate(dpToDate->date());
    else if (changed == dpFromDate && dpToDate->date() < dpFromDate->date())
        dpToDate->setDate(dpFromDate->date());
    m_filling = false;
}

void TfrmFilter::GetCheckedTypes(QStringList *types) const
{
    // A null list is ignored; otherwise its old contents are replaced.
    if (!types)
        return;
    types->clear();
    // Each checked line adds its ID as a decimal string, in list order.
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            *types << QString::number(CheckList->item(i)->data(Qt::UserRole).toInt());
}
