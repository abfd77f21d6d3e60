/*
 * Shows a project as a three-level tree of groups, parts and tasks, each node keeping its database
 * id, its stored name and, for tasks, its facts in item data roles. fill builds the whole tree
 * from rows in one pass, and kindOf derives a node's kind from how many ancestors it has. A
 * delegate draws each node with the icon TreeGetImageIndex picks and the look TreeCustomDrawItem
 * sets, and passes a finished in-place edit to the edited callback before storing it. The edit
 * override lets mayEdit refuse an edit, and coloring switches the task colours on or off.
 */
#include "ui/main/ProjectTree.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Data roles past Qt::UserRole, all kept in column 0.
enum Role { IdRole = Qt::UserRole, ApprovedRole, AssignedRole, DueRole, NameRole };

// Draws a node with its image and colour, and hands a finished in-place edit
// to the tree's `edited` before the text is stored.
class ProjectTreeDelegate : public QStyledItemDelegate
{
public:
    explicit ProjectTreeDelegate(ProjectTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QTreeWidgetItem *node = m_tree->itemFromIndex(index);
        if (!node)
            return;
        // The icon is looked up by index in the tree's image list; value gives an empty icon for
        // an index outside it.
        option->icon = m_tree->imgsTree().value(m_tree->TreeGetImageIndex(node));
        option->features |= QStyleOptionViewItem::HasDecoration;
        // Then the tree may strike out, embolden or recolour the option for a task.
        m_tree->TreeCustomDrawItem(node, *option);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        QTreeWidgetItem *node = m_tree->itemFromIndex(index);
        if (!line || !node || m_storing)
            return;
        QString text = line->text();
        // A message box shown while storing takes the focus from the editor,
        // which would commit the same edit a second time.
        m_storing = true;
        // edited runs before setData, so it sees the node with its old text still stored.
        if (m_tree->edited)
            m_tree->edited(node, text);
        m_storing = false;
        model->setData(index, text, Qt::EditRole);
        // After a message box the focus would land on whatever comes next in
        // the window (a toolbar button, say); the user was working in the tree.
        QTimer::singleShot(0, m_tree, [tree = m_tree] {
            QWidget *focus = QApplication::focusWidget();
            if (tree->isVisible() && (!focus || focus == tree->window() || !focus->isVisible()
                                      || focus->inherits("QToolButton")))
                tree->setFocus();
        });
    }

private:
    ProjectTree *m_tree;
    // mutable because setModelData is const.
    mutable bool m_storing = false;
};

// A part looks like a group with a sheet in front: the same folder, told apart at a glance.
QIcon withSheet(const QIcon &folder, const QIcon &sheet)
{
    QIcon out;
    // Drawn at four sizes so the view finds a sharp pixmap at each of them.
    for (int size : {16, 22, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        folder.paint(&p, QRect(0, 0, size, size));
        // The sheet fills the lower-right five-eighths: at 16 pixels s is 10, so it covers 6 to 16
        // on both axes.
        const int s = size * 5 / 8;
        sheet.paint(&p, QRect(size - s, size - s, s, s));
        p.end();
        out.addPixmap(pm);
    }
    return out;
}

QIcon themed(const char *name, QStyle::StandardPixmap fallback)
{
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    // The theme's icon, or the style's standard pixmap when the theme has none.
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

} // namespace

ProjectTree::ProjectTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // An edit starts with the edit key or a click on the node already selected; both go through
    // edit, where mayEdit can refuse it.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new ProjectTreeDelegate(this));
    // The selection stays highlighted when the tree loses the focus.
    QPalette pal = palette();
    // Inactive highlight colours are copied from the active ones.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    const QIcon closed = themed("folder", QStyle::SP_DirClosedIcon);
    const QIcon open = themed("folder-open", QStyle::SP_DirOpenIcon);
    const QIcon task = themed("text-x-generic", QStyle::SP_FileIcon);
    // TreeGetImageIndex's values index into this list by position, so its order must match them.
    m_images = {closed, open, withSheet(closed, task), withSheet(open, task), task};
}

int ProjectTree::selectedLevel() const
{
    const QTreeWidgetItem *item = selectedNode();
    // 0 when nothing is selected, otherwise depth plus one: a group gives 1, a part 2, a task 3.
    return item ? kindOf(item) + 1 : 0;
}

QTreeWidgetItem *ProjectTree::selectedNode() const
{
    QTreeWidgetItem *item = currentItem();
    // The current item counts only while it is also selected; once the selection is cleared it may
    // stay current but yields null here.
    return item && item->isSelected() ? item : nullptr;
}

int ProjectTree::kindOf(const QTreeWidgetItem *node)
{
    // Counts ancestors: a top-level group is 0, a task under a part under a group is 2.
    int level = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

int ProjectTree::idOf(const QTreeWidgetItem *node)
{
    // 0 for a null node and for a node with no id stored, since toInt of an invalid variant gives
    // 0.
    return node ? node->data(0, IdRole).toInt() : 0;
}

void ProjectTree::setId(QTreeWidgetItem *node, int id)
{
    node->setData(0, IdRole, id);
}

QString ProjectTree::storedName(const QTreeWidgetItem *node)
{
    const QVariant name = node->data(0, NameRole);
    // Falls back to the displayed text for a node with no stored name.
    return name.isValid() ? name.toString() : node->text(0);
}

void ProjectTree::setStoredName(QTreeWidgetItem *node, const QString &name)
{
    node->setData(0, NameRole, name);
}

TaskFacts ProjectTree::factsOf(const QTreeWidgetItem *node)
{
    TaskFacts f;
    f.approved = node->data(0, ApprovedRole).toBool();
    f.assigned = node->data(0, AssignedRole).toBool();
    f.due = node->data(0, DueRole).toDateTime();
    return f;
}

void ProjectTree::setFacts(QTreeWidgetItem *node, const TaskFacts &facts)
{
    node->setData(0, ApprovedRole, facts.approved);
    node->setData(0, AssignedRole, facts.assigned);
    node->setData(0, DueRole, facts.due);
}

QString ProjectTree::nodeText(const QString &name)
{
    // Only trailing spaces are dropped: "Design  " shows as "Design", while leading spaces and
    // tabs stay; the untrimmed name is kept under NameRole.
    int end = name.size();
    while (end > 0 && name[end - 1] == QLatin1Char(' '))
        --end;
    return name.left(end);
}

QTreeWidgetItem *ProjectTree::addNode(QTreeWidgetItem *parent, const QString &name, int id)
{
    // A null parent makes a top-level node.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, nodeText(name));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    setId(node, id);
    setStoredName(node, name);
    return node;
}

void ProjectTree::fill(const ProjectTreeRows &rows)
{
    // Built away from the view and added at once: one layout for the whole project.
    QList<QTreeWidgetItem *> top;
    // Ids are keyed per level, so a group and a part may share an id; a repeated id in one level
    // leaves the later node as the parent its children find.
    QHash<int, QTreeWidgetItem *> groups, parts;
    auto make = [](const TreeRow &row) {
        auto *node = new QTreeWidgetItem;
        node->setText(0, nodeText(row.name));
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        setId(node, row.id);
        setStoredName(node, row.name);
        return node;
    };
    top.reserve(rows.groups.size());
    for (const TreeRow &g : rows.groups) {
        QTreeWidgetItem *node = make(g);
        top << node;
        groups.insert(g.id, node);
    }
    // A part whose group is not among rows.groups is skipped, and its tasks with it, because tasks
    // look up only the parts made here.
    for (const TreeRow &p : rows.parts) {
        QTreeWidgetItem *group = groups.value(p.parentId);
        if (!group)
            continue;
        QTreeWidgetItem *node = make(p);
        group->addChild(node);
        parts.insert(p.id, node);
    }
    for (const TreeRow &t : rows.tasks) {
        QTreeWidgetItem *part = parts.value(t.parentId);
        if (!part)
            continue;
        QTreeWidgetItem *node = make(t);
        setFacts(node, t.facts);
        part->addChild(node);
    }
    // fill adds to what the tree already holds; it does not clear it first.
    addTopLevelItems(top);
}

QList<QTreeWidgetItem *> ProjectTree::nodesInOrder() const
{
    QList<QTreeWidgetItem *> out;
    // Pre-order: each node comes before its children.
    for (QTreeWidgetItemIterator it(const_cast<ProjectTree *>(this)); *it; ++it)
        out << *it;
    return out;
}

QTreeWidgetItem *ProjectTree::findNode(int kind, int id) const
{
    // Both id and kind must match, since a group, a part and a task may carry the same id; the
    // first match in pre-order wins.
    for (QTreeWidgetItemIterator it(const_cast<ProjectTree *>(this)); *it; ++it)
        if (idOf(*it) == id && kindOf(*it) == kind)
            return *it;
    return nullptr;
}

void ProjectTree::showAndSelect(QTreeWidgetItem *node)
{
    // Expands every ancestor so the node can be seen before it is scrolled to and selected.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    scrollToItem(node);
    setCurrentItem(node);
    node->setSelected(true);
}

bool ProjectTree::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Every way of starting an edit comes through here: F2 (the tree's own key
    // while the command is off), a click on the selected node, editItem.
    const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
    // mayEdit is asked only when the trigger starts an edit and no editor is open yet; while
    // mayEdit is unset nothing is refused here.
    if (starts && !isEditing() && mayEdit && !mayEdit())
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

int ProjectTree::TreeGetImageIndex(const QTreeWidgetItem *node) const
{
    switch (kindOf(node)) {
    case Group:
        // Groups and parts switch between their closed and open images with their expanded state;
        // any deeper node gets the task image.
        return node->isExpanded() ? GroupOpen : GroupClosed;
    case Part:
        return node->isExpanded() ? PartOpen : PartClosed;
    default:
        return TaskImage;
    }
}

void ProjectTree::TreeCustomDrawItem(const QTreeWidgetItem *node, QStyleOptionViewItem &option) const
{
    // Leaves the default look while an in-place editor is open, while coloring is unset or returns
    // false, and for any node that is not a task.
    if (isEditing() || !coloring || !coloring() || kindOf(node) != Task)
        return;
    // The flags are taken at the current time, so a task whose due time passes shows as overdue
    // from the next repaint.
    const TaskStateFlags state = factsOf(node).flagsAt(QDateTime::currentDateTime());
    // Only one look applies, in this order: an approved task is struck out even when overdue, an
    // overdue one is bold red, and an unassigned one that is neither is blue.
    if (state.approved) {
        option.font.setStrikeOut(true);
    } else if (state.overdue) {
        option.font.setBold(true);
        option.palette.setColor(QPalette::Text, Qt::red);
    } else if (!state.assigned) {
        option.palette.setColor(QPalette::Text, Qt::blue);
    }
}
