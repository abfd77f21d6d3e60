/*
 * Shows the members in an editable grid with a navigator, and the selected project's managers in a
 * read-only grid beside it, both on the data module's own datasets. Adding and removing a manager
 * and making a server login are actions whose enabling comes from UpdateFormActions and whose
 * buttons mirror them. The constructor relabels two shared People fields and wraps People's
 * beforePost so that a silent refusal gets an explanation; the destructor puts both back. FormShow
 * refreshes the manager flag and the login reason on each showing. dropUntouchedRow and done drop
 * a new row left empty, and done saves any other pending edit before the window closes.
 */
#include "ui/settings/PeopleForm.h"

#include "data/MainDM.h"
#include "data/ServerRights.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Messages.h"
#include "platform/WaitCursor.h"
#include "ui/main/ActionList.h"
#include "ui/main/HelpContext.h"
#include "ui/settings/LoginPasswordForm.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DatasetModel.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TfrmPeople::TfrmPeople(TdmMain *dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPeople"));
    setWindowTitle(QStringLiteral("Velmora - Members"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setHelpContext(this, Help::Members);
    // Sizes are designed for 96 logical DPI; at 144 DPI the scale is 1.5, so px(80) gives 120.
    const double scale = logicalDpiX() / 96.0;
    auto px = [scale](int v) { return qRound(v * scale); };

    // Column titles of this grid, on the shared fields for as long as the window lives.
    Field *name = dm->People->findField(QStringLiteral("PRN_NAME"));
    Field *mail = dm->People->findField(QStringLiteral("PRN_MAIL"));
    // The old labels are kept so the destructor can restore them on the shared fields; the swap
    // only happens when both fields exist.
    if (name && mail) {
        m_nameLabel = name->displayLabel;
        m_mailLabel = mail->displayLabel;
        name->displayLabel = QStringLiteral("Name");
        mail->displayLabel = QStringLiteral("e-mail");
    }

    dsPeople = new DataSource(this);
    dsPeople->setObjectName(QStringLiteral("dsPeople"));
    dsPeople->setDataset(dm->People);
    dsManagers = new DataSource(this);
    dsManagers->setObjectName(QStringLiteral("dsManagers"));
    dsManagers->setDataset(dm->Managers);

    grdPeople = new DbGrid(this);
    grdPeople->setObjectName(QStringLiteral("grdPeople"));
    grdPeople->datasetModel()->setColumns({QStringLiteral("PRN_NAME"), QStringLiteral("PRN_MAIL")});
    grdPeople->setDataSource(dsPeople);
    grdPeople->setColumnWidth(0, px(80));
    grdPeople->setColumnWidth(1, px(120));
    grdPeople->horizontalHeader()->setStretchLastSection(true);
    grdPeople->setMinimumSize(px(240), px(193));
    setHelpContext(grdPeople, Help::Members);

    Navigator = new DbNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setDataSource(dsPeople);
    Navigator->setGrid(grdPeople);
    // Only inserting, deleting, posting and cancelling are offered; moving between rows is left to
    // the grid.
    Navigator->setVisibleButtons(DbNavigator::Insert | DbNavigator::Delete | DbNavigator::Post | DbNavigator::Cancel);
    Navigator->setFlat(false);

    laManagers = new QLabel(QStringLiteral("Project &Managers"), this);
    laManagers->setObjectName(QStringLiteral("laManagers"));
    grdManagers = new DbGrid(this);
    grdManagers->setObjectName(QStringLiteral("grdManagers"));
    grdManagers->datasetModel()->setColumns({QStringLiteral("Member")});
    grdManagers->setDataSource(dsManagers);
    // Managers are changed only through the Add and Remove actions, never by typing in this grid.
    grdManagers->setReadOnly(true);
    grdManagers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdManagers->horizontalHeader()->hide();
    grdManagers->verticalHeader()->hide();
    grdManagers->horizontalHeader()->setStretchLastSection(true);
    grdManagers->setMinimumSize(px(121), px(177));
    // The mnemonic on the label (Alt+M) moves focus to the managers grid.
    laManagers->setBuddy(grdManagers);

    cmdPeopleList = new ActionList(this);
    cmdPeopleList->setObjectName(QStringLiteral("cmdPeopleList"));
    cmdRemoveManager = cmdPeopleList->add(QStringLiteral("cmdRemoveManager"), QStringLiteral("&Remove"),
                                          QStringLiteral("Remove selected member from the team"), {}, QIcon());
    cmdAddManager = cmdPeopleList->add(QStringLiteral("cmdAddManager"), QStringLiteral("&Add"),
                                       QStringLiteral("Add selectod person to the team"), {}, QIcon());
    cmdLogin = cmdPeopleList->add(QStringLiteral("cmdLogin"), QStringLiteral("Server &login..."),
                                  QStringLiteral("Make the server login of the selected member, or set its password anew"),
                                  {}, QIcon());
    // Every rule calls UpdateFormActions with its own action; FormShow calls
    // cmdPeopleList->update() after it refreshes m_manager and m_whyNoLogins, which those rules
    // read.
    cmdPeopleList->setRule(cmdLogin, [this] { return UpdateFormActions(cmdLogin); });
    cmdPeopleList->setHandler(cmdLogin, [this] { cmdLoginExecute(); });
    cmdPeopleList->setRule(cmdRemoveManager, [this] { return UpdateFormActions(cmdRemoveManager); });
    cmdPeopleList->setRule(cmdAddManager, [this] { return UpdateFormActions(cmdAddManager); });
    cmdPeopleList->setHandler(cmdRemoveManager, [this] { cmdRemoveManagerExecute(); });
    cmdPeopleList->setHandler(cmdAddManager, [this] { cmdAddManagerExecute(); });

    // Buttons showing their actions: caption, hint and enabling follow the action.
    auto bind = [this](QPushButton *button, QAction *action) {
        button->setAutoDefault(false);
        auto sync = [button, action] {
            button->setText(action->text());
            button->setToolTip(action->toolTip());
            button->setEnabled(action->isEnabled());
        };
        sync();
        // The button is synced again whenever the action's text, tip or enabled state changes, so
        // the rules enable and disable the button too.
        connect(action, &QAction::changed, button, sync);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
    };
    btnRemoveManager = new QPushButton(this);
    btnRemoveManager->setObjectName(QStringLiteral("btnRemoveManager"));
    bind(btnRemoveManager, cmdRemoveManager);
    btnAddManager = new QPushButton(this);
    btnAddManager->setObjectName(QStringLiteral("btnAddManager"));
    bind(btnAddManager, cmdAddManager);
    btnLogin = new QPushButton(this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    bind(btnLogin, cmdLogin);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(px(8), px(8), px(8), px(8));
    layout->setHorizontalSpacing(px(8));
    layout->setVerticalSpacing(px(4));
    // The people grid spans rows 0 and 1 of column 0; the label and managers grid stack in column
    // 1; row 2 holds the navigator and login button under the people, and Remove and Add under the
    // managers.
    layout->addWidget(grdPeople, 0, 0, 2, 1);
    layout->addWidget(laManagers, 0, 1);
    layout->addWidget(grdManagers, 1, 1);
    auto *below = new QHBoxLayout();
    below->setSpacing(px(6));
    below->addWidget(Navigator);
    below->addStretch(1);
    below->addWidget(btnLogin);
    layout->addLayout(below, 2, 0);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(px(6));
    buttons->addWidget(btnRemoveManager);
    buttons->addWidget(btnAddManager);
    layout->addLayout(buttons, 2, 1);
    layout->setRowStretch(1, 1);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The designed sizes; the managers' side as wide as its two buttons need.
    grdPeople->setFixedWidth(px(240));
    // Example at scale 1 with both buttons hinting 75 pixels: 75 + 6 + 75 = 156, larger than 121,
    // so the managers grid is 156 wide.
    grdManagers->setFixedWidth(qMax(px(121), btnRemoveManager->sizeHint().width() + buttons->spacing()
                                                  + btnAddManager->sizeHint().width()));

    // The rules refuse a blank or reserved name without a word: say why here,
    // once the save is undone, so no lock is held while the user reads it.
    m_rulesBeforePost = dm->People->beforePost;
    // The rules' own handler runs first; only an Abort is intercepted, and it is rethrown as a new
    // Abort whose callback runs the rules' callback when one came with the refusal, and
    // explainRefusal otherwise.
    dm->People->beforePost = [this](Dataset &d) {
        try {
            if (m_rulesBeforePost)
                m_rulesBeforePost(d);
        } catch (Abort &refusal) {
            // The callback is moved into a local so the new Abort captures its own copy; the
            // caught exception ends with the catch block.
            std::function<void()> said = std::move(refusal.afterUndo);
            throw Abort([this, said] {
                if (said)
                    said();
                else
                    explainRefusal();
            });
        }
    };
    // focusChanged reports focus moves across the whole application; dropUntouchedRow itself
    // filters for moves out of the people grid.
    connect(qApp, &QApplication::focusChanged, this, &TfrmPeople::dropUntouchedRow);
}

TfrmPeople::~TfrmPeople()
{
    // The grids go after this body; the focus moving off them then is no user's doing.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Restoring the rules' handler keeps later posts from calling the wrapper, which captures this
    // destroyed form.
    m_dm->People->beforePost = m_rulesBeforePost;
    if (Field *name = m_dm->People->findField(QStringLiteral("PRN_NAME")))
        name->displayLabel = m_nameLabel;
    if (Field *mail = m_dm->People->findField(QStringLiteral("PRN_MAIL")))
        mail->displayLabel = m_mailLabel;
}

void TfrmPeople::explainRefusal()
{
    // The current name, passed through TdmMain::MemberName, picks the message: empty asks for a
    // name, "-UNASSIGNED-" or "-ALL-" is called reserved, and any other name shows nothing.
    const QString name = TdmMain::MemberName(m_dm->People->fieldByName(QStringLiteral("PRN_NAME"))->asString());
    QString text;
    if (name.isEmpty())
        text = QStringLiteral("A member needs a name. Type one, or press Esc to drop the row.");
    else if (name == QLatin1String("-UNASSIGNED-") || name == QLatin1String("-ALL-"))
        text = QStringLiteral("\"%1\" is reserved for the assignments window. Please choose another name.").arg(name);
    if (!text.isEmpty())
        Messages::instance().warning(windowTitle(), text);
}

void TfrmPeople::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, so
    // FormShow runs only when the program opens the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TfrmPeople::FormShow()
{
    // The manager right counts only while connected.
    m_manager = m_dm->IsConnected() && m_dm->IsManager();
    // Without the right, typing does not edit a member; the navigator still inserts.
    grdPeople->setEditTriggers(m_manager ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                               | QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
    // Asked once per showing: whether this login may make logins does not change while the window is up.
    m_whyNoLogins.clear();
    if (m_dm->IsConnected()) {
        try {
            // whyNoLogins returns an empty text when logins can be made; a DbError while asking
            // becomes the reason instead.
            m_whyNoLogins = ServerRights::whyNoLogins(*m_dm->connection());
        } catch (const DbError &e) {
            m_whyNoLogins = e.text();
        }
    }
    // A reason from the server comes first; the manager message is used only when the server gave
    // none.
    if (m_whyNoLogins.isEmpty() && !m_manager)
        m_whyNoLogins = QStringLiteral("Only a manager of the selected project may make members' server logins.");
    // The tooltip shows why the action is unavailable, and the action's status tip when it is
    // available.
    cmdLogin->setToolTip(m_whyNoLogins.isEmpty() ? cmdLogin->statusTip() : m_whyNoLogins);
    cmdPeopleList->update();
    grdPeople->setFocus();
}

bool TfrmPeople::UpdateFormActions(QAction *action)
{
    Dataset *people = m_dm->People;
    Dataset *managers = m_dm->Managers;
    // Login needs the manager right, no reason against logins, an open People dataset not being
    // edited, and a current row (recNo of 0 or more).
    if (action == cmdLogin)
        return m_manager && m_whyNoLogins.isEmpty() && people->isOpen() && !people->isEditing()
               && people->recNo() >= 0;
    // Both manager actions need the manager right, a nonzero ProjectID, both datasets open and no
    // member being edited.
    if (!m_manager || m_dm->ProjectID() == 0)
        return false;
    if (!people->isOpen() || !managers->isOpen() || people->isEditing())
        return false;
    // Remove needs at least one manager row; Add needs at least one member.
    if (action == cmdRemoveManager)
        return !managers->isEmpty();
    return !people->isEmpty();
}

void TfrmPeople::cmdAddManagerExecute()
{
    Dataset *people = m_dm->People;
    Dataset *managers = m_dm->Managers;
    const QVariant personId = people->fieldByName(QStringLiteral("PRN_ID"))->value();
    // No current member gives an invalid value, and nothing is added.
    if (!personId.isValid())
        return;
    // The rules refuse, and say so, a member who already manages this project.
    const bool ok = DataSource::attempt([&] {
        managers->append();
        managers->fieldByName(QStringLiteral("PM_PERSONID"))->setValue(personId);
        managers->fieldByName(QStringLiteral("PM_PROJECTID"))->setValue(m_dm->ProjectID());
        managers->post();
    });
    // Refused, for instance for a member deleted by another console meanwhile:
    // no row is left behind, and the list shows what is stored now.
    if (!ok)
        DataSource::attempt([&] {
            if (managers->isEditing())
                managers->cancel();
            managers->requery();
        });
}

void TfrmPeople::cmdRemoveManagerExecute()
{
    Dataset *managers = m_dm->Managers;
    // With no manager row there is nothing to remove.
    if (managers->isEmpty())
        return;
    DataSource::attempt([&] {
        managers->remove();
        // The list is read again after the removal so it shows what is stored.
        managers->requery();
    });
}

void TfrmPeople::cmdLoginExecute()
{
    Dataset *people = m_dm->People;
    // The trimmed name is both shown in the password dialog and used as the login's member.
    const QString member = people->fieldByName(QStringLiteral("PRN_NAME"))->asString().trimmed();
    TfrmLoginPassword dialog(member, this);
    if (Dialogs::instance().exec(dialog) != QDialog::Accepted)
        return;
    try {
        const ServerRights::Login login = [&] {
            // The wait cursor lives only inside this lambda, so it is gone before any message box
            // below appears.
            const WaitCursor busy;
            return ServerRights::addLogin(*m_dm->connection(), member, dialog.password());
        }();
        // login.existed chooses between a password reset and a new login; the message names
        // login.role.
        Messages::instance().information(windowTitle(),
                                         login.existed
                                             ? QStringLiteral("The password of %1's login was set anew.").arg(login.role)
                                             : QStringLiteral("%1 can now log in with this password.").arg(login.role));
    } catch (const DbError &e) {
        Messages::instance().error(AppInfo::title(), e.text());
    }
}

void TfrmPeople::dropUntouchedRow(QWidget *from, QWidget *to)
{
    // Children count as in the grid, so an open cell editor inside it is treated as the grid.
    const auto inGrid = [this](QWidget *w) { return w && (w == grdPeople || grdPeople->isAncestorOf(w)); };
    // Only a move from inside the grid to outside it goes on; a move to nothing (to is null) also
    // counts as leaving.
    if (!inGrid(from) || inGrid(to))
        return;
    Dataset *people = m_dm->People;
    if (people->state() != Dataset::State::Insert)
        return;
    // A new row counts as untouched only while both name and e-mail are still null; a row with
    // just an e-mail typed stays for posting.
    const bool untouched = !people->fieldByName(QStringLiteral("PRN_NAME"))->value().isValid()
                           && !people->fieldByName(QStringLiteral("PRN_MAIL"))->value().isValid();
    if (untouched)
        DataSource::attempt([people] { people->cancel(); });
}

void TfrmPeople::done(int result)
{
    // A typed member is saved on closing; a refused one keeps the window open
    // for correction, and an untouched new row is simply dropped.
    Dataset *people = m_dm->People;
    if (people->isEditing()) {
        // The open cell editor is written into its field first, so the checks below see what was
        // typed.
        grdPeople->commitEditor();
        // A new row whose name, through MemberName, is empty and whose e-mail is null is dropped
        // rather than posted and refused.
        const bool blankNew = people->state() == Dataset::State::Insert
                              && TdmMain::MemberName(people->fieldByName(QStringLiteral("PRN_NAME"))->asString()).isEmpty()
                              && !people->fieldByName(QStringLiteral("PRN_MAIL"))->value().isValid();
        if (blankNew)
            DataSource::attempt([people] { people->cancel(); });
        else if (!grdPeople->postRow())
            return;
    }
    QDialog::done(result);
}
