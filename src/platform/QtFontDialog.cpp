#include "platform/QtFontDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

struct NamedColor
{
    const char *name;
    QColor color;
};

// The sixteen colours of the classic font dialog.
const NamedColor colors[] = {
    {"Black", QColor(0, 0, 0)},        {"Maroon", QColor(128, 0, 0)},   {"Green", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},    {"Navy", QColor(0, 0, 128)},     {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},     {"Gray", QColor(128, 128, 128)}, {"Silver", QColor(192, 192, 192)},
    {"Red", QColor(255, 0, 0)},        {"Lime", QColor(0, 255, 0)},     {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},       {"Fuchsia", QColor(255, 0, 255)}, {"Aqua", QColor(0, 255, 255)},
    {"White", QColor(255, 255, 255)},
};

// The dialog finds a font's style by name; a plain QFont of a family whose
// regular face is called "Book" has none it can find, and the dialog then
// offers (and answers) the family's first style, often an oblique one. So the
// style is named here: among the faces of the same weight and slant, the
// plainest (shortest) name, "Book" rather than "Condensed".
QFont withStyleName(QFont font)
{
    const QString family = font.family();
    QString best;
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style) != font.italic() || QFontDatabase::weight(family, style) != font.weight())
            continue;
        if (best.isEmpty() || style.size() < best.size())
            best = style;
    }
    if (!best.isEmpty())
        font.setStyleName(best);
    return font;
}

} // namespace

bool QtFontDialog::choose(QWidget *owner, QFont &font, QColor &color)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgFont"));
    dialog.setWindowTitle(QStringLiteral("Font"));

    auto *fonts = new QFontDialog(withStyleName(font), &dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOption(QFontDialog::NoButtons);

    auto *colorBox = new QComboBox(&dialog);
    colorBox->setObjectName(QStringLiteral("cmbColor"));
    for (const NamedColor &c : colors) {
        QPixmap swatch(16, 16);
        swatch.fill(c.color);
        colorBox->addItem(QIcon(swatch), QString::fromLatin1(c.name), c.color);
    }
    int current = colorBox->findData(color.isValid() ? color : QColor(Qt::black));
    if (current < 0) { // a colour of the text that is not in the list stays choosable
        QPixmap swatch(16, 16);
        swatch.fill(color);
        colorBox->addItem(QIcon(swatch), QStringLiteral("Custom"), color);
        current = colorBox->count() - 1;
    }
    colorBox->setCurrentIndex(current);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *colorRow = new QFormLayout;
    colorRow->addRow(QStringLiteral("&Color:"), colorBox);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = fonts->currentFont();
    color = colorBox->currentData().value<QColor>();
    return true;
}
