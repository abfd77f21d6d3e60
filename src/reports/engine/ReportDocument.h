#pragma once

#include "reports/engine/Band.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QPagedPaintDevice;

// The pages of a report, laid out once. Preview, printer and PDF all paint
// these same pages, so zooming, printing or saving never runs a report's
// print events again.
class ReportDocument
{
public:
    struct Op
    {
        enum Kind : quint8 { Text, Rule };
        Kind kind = Text;
        quint8 font = 0;      // index into fonts()
        int align = Qt::AlignLeft;
        QRectF box;           // millimetres from the printable area's top left
        QString text;
    };
    using Page = QVector<Op>;
    // Receives the number of pages done; false stops the output.
    using Progress = std::function<bool(int pagesDone)>;

    explicit ReportDocument(const PageSetup &setup = {}) : m_setup(setup) {}

    const PageSetup &setup() const { return m_setup; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    int pageCount() const { return m_pages.size(); }
    const Page &page(int index) const { return m_pages[index]; }
    const QVector<QFont> &fonts() const { return m_fonts; }

    // Every text of a page, in the order it was laid out.
    QStringList texts(int page) const;

    // Gives the device this report's paper and margins.
    void applyPageLayout(QPagedPaintDevice &device) const;
    // Paints every page on a device whose layout is applied; false when stopped.
    bool render(QPagedPaintDevice &device, const Progress &progress = {}) const;
    // Writes a PDF file; false with a reason when it could not be written or was stopped.
    bool writePdf(const QString &path, QString *error, const Progress &progress = {}) const;

    // Building, for the layout.
    Page &newPage();
    Page &lastPage() { return m_pages.back(); }
    quint8 fontIndex(const QFont &font);

private:
    PageSetup m_setup;
    QString m_title;
    QVector<Page> m_pages;
    QVector<QFont> m_fonts;
};
