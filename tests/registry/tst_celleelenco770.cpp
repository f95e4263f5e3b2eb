/*
 * Checks that registry::CelleElenco770 paints table cells exactly as the Fusion style's default
 * delegate does. elenco builds a model that places every sample text once in each of five columns
 * of different widths, with some cells coloured and the last column right-aligned. comeLoStile
 * grabs one QTableView twice, once per delegate, and fails on the first differing pixel.
 * altraDensita paints one cell straight into images, using a font equal to the view's but resolved
 * for a 192-dpi device.
 */
#include "registry/celleelenco770.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// Texts a list may hold: plain ones that fit, and every kind the style lays out by its own rules.
const char16_t *const testi[] = {
    u"ROSSI MARIO",
    u"0",
    u"12345",
    u"CAFF\u00c8 NERO SRL",
    u"\u00c6\u00d8\u00c5 \u00df \u00ff \u00e0\u00e8\u00ec\u00f2\u00f9",
    u"AV To Wa LT Yo fi ffl",
    u"L'ALBA \"DEI FIORI\" & C. 100%",
    u"SOCIETA' COOPERATIVA AGRICOLA DELLE COLLINE DEL MONTEFELTRO A RESPONSABILITA' LIMITATA",
    u"",
    u" ROSSI MARIO",
    u"BIANCHI ",
    u"ROSSI  MARIO",
    u"\u00a0NBSP\u00a0",
    u"SOFT\u00adHYPHEN",
    u"A\tB",
    u"UNO\nDUE",
    u"\u0141\u00d3D\u0179 SP. Z O.O.",
    u"\u0391\u0398\u0397\u039d\u0391",
    u"\u6771\u4eac",
    u"\u0645\u0635\u0631",
    u"\u20ac 100",
};

constexpr int colonne = 5;
// Column widths in pixels, applied by comeLoStile, spread so the texts are drawn both cut short
// and whole.
const int larghezze[colonne] = {40, 90, 160, 420, 70};

// The list of every text in every width, some cells yellow or red, the last column on the right.
std::unique_ptr<QStandardItemModel> elenco()
{
    const int righe = int(std::size(testi));
    auto model = std::make_unique<QStandardItemModel>(righe, colonne);
    for (int row = 0; row < righe; ++row)
        for (int col = 0; col < colonne; ++col) {
            // Shifting the start by column puts each of the 21 texts once in every column: row 20,
            // column 3 takes (20+3)%21 = 2, "12345".
            auto *item = new QStandardItem(QString::fromUtf16(testi[(row + col) % righe]));
            if (col == colonne - 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Yellow where (row+col)%4 is 1, otherwise red where it is 3 modulo 7: row 0 column 1
            // is yellow, row 0 column 3 red.
            if ((row + col) % 4 == 1)
                item->setBackground(QColor(255, 255, 128));
            else if ((row + col) % 7 == 3)
                item->setBackground(QColor(255, 128, 128));
            model->setItem(row, col, item);
        }
    return model;
}

} // namespace

// The register's cells look the same, pixel for pixel, drawn by its delegate as by the style.
class TestCelleElenco770 : public QObject
{
    Q_OBJECT

private slots:
    // punti 0 keeps the view's own font, and altezzaRiga 0 keeps the default row height; 12 forces
    // text into rows shorter than a line.
    void comeLoStile_data()
    {
        QTest::addColumn<int>("punti");
        QTest::addColumn<bool>("grassetto");
        QTest::addColumn<int>("altezzaRiga");
        QTest::addColumn<bool>("attiva");
        QTest::newRow("the view's font, inactive window") << 0 << false << 0 << false;
        QTest::newRow("the view's font, with focus") << 0 << false << 0 << true;
        QTest::newRow("large bold font") << 15 << true << 0 << true;
        QTest::newRow("small font") << 7 << false << 0 << false;
        QTest::newRow("rows lower than a line") << 0 << false << 12 << true;
    }

    void comeLoStile()
    {
        QFETCH(int, punti);
        QFETCH(bool, grassetto);
        QFETCH(int, altezzaRiga);
        QFETCH(bool, attiva);
        // The style whose drawing the delegate follows, whatever the platform's.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QVERIFY(fusion);
        const std::unique_ptr<QStandardItemModel> model = elenco();
        QTableView view;
        view.setStyle(fusion.get());
        view.setModel(model.get());
        view.setWordWrap(false);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        if (punti > 0) {
            QFont font = view.font();
            font.setPointSize(punti);
            font.setBold(grassetto);
            view.setFont(font);
        }
        if (altezzaRiga > 0) {
            view.verticalHeader()->setMinimumSectionSize(altezzaRiga);
            view.verticalHeader()->setDefaultSectionSize(altezzaRiga);
        }
        for (int col = 0; col < colonne; ++col)
            view.setColumnWidth(col, larghezze[col]);
        // Tall enough for all 21 rows plus 30 pixels, so every text falls inside the grab.
        view.resize(900, 30 + int(std::size(testi)) * view.rowHeight(0));
        view.selectRow(2);
        // A selected row and a current cell are set, so highlight and focus drawing are compared
        // too.
        view.setCurrentIndex(model->index(3, 1));
        view.show();
        // Focus drawing needs an active window that has focus, so that case waits for activation;
        // otherwise the view only has to be exposed before grabbing.
        if (attiva) {
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            view.setFocus();
            QVERIFY(view.hasFocus());
        } else {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }

        const QImage stile = view.grab().toImage();
        registry::CelleElenco770 delegate;
        view.setItemDelegate(&delegate);
        const QImage delegato = view.grab().toImage();
        // Restores the default delegate, because the local delegate is declared after the view and
        // is destroyed before it.
        view.setItemDelegate(nullptr);
        QCOMPARE(delegato.size(), stile.size());
        for (int y = 0; y < stile.height(); ++y)
            for (int x = 0; x < stile.width(); ++x)
                if (delegato.pixel(x, y) != stile.pixel(x, y)) {
                    const QModelIndex cell =
                        view.indexAt(view.viewport()->mapFrom(&view, QPoint(x, y)));
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs, in the cell of \"%3\"")
                                         .arg(x)
                                         .arg(y)
                                         .arg(cell.data().toString())));
                }
    }

    // A window moved to a screen of another density has its font again, equal to the one before
    // but with glyphs of another size: the texts laid out before are not drawn again.
    void altraDensita()
    {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QTableView view;
        view.setStyle(fusion.get());
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("ROSSI MARIO")));
        registry::CelleElenco770 delegate;
        QStyledItemDelegate stile;
        auto disegno = [&](const QAbstractItemDelegate &chi, const QFont &font) {
            // Paints one cell with the given delegate into a fresh white image, so both delegates
            // get identical options.
            QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QStyleOptionViewItem option;
            option.widget = &view;
            option.rect = image.rect();
            option.font = font;
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.showDecorationSelected = true;
            option.state = QStyle::State_Enabled | QStyle::State_Active;
            QPainter painter(&image);
            chi.paint(&painter, option, model.index(0, 0));
            return image;
        };
        QImage densa(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 192 dots per inch, converted to dots per metre.
        densa.setDotsPerMeterX(qRound(192 / 0.0254));
        densa.setDotsPerMeterY(qRound(192 / 0.0254));
        const QFont font = view.font();
        const QFont doppio(font, &densa);
        // The fonts compare equal even though they are resolved for different devices, and font is
        // drawn before doppio, so any drawing the delegate reuses across equal fonts would show in
        // the second comparison.
        QCOMPARE(doppio, font);
        QCOMPARE(disegno(delegate, font), disegno(stile, font));
        QCOMPARE(disegno(delegate, doppio), disegno(stile, doppio));
    }
};

TELVARO_TEST(TestCelleElenco770)
#include "tst_celleelenco770.moc"
