// The mirror's widgets and the rendered image of sample designs: size, content, geometry, stacking.
#include "QtTestSupport.h"

#include "apps/frame/qt/QtConvert.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>

#include <gmock/gmock.h>

namespace frame::qt::test {
namespace {

namespace ui = platform::ui;

// Every toolkit kind the registry knows has an adapter (or is known to have no widget), so a kind
// added to the registry without one shows up here rather than as a blank area on screen.
TEST(AdapterTable, CoversEveryBuiltinKind) {
    const ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    for (const ui::ControlKind* kind : kinds.Kinds()) {
        EXPECT_TRUE(ViewMirror::HasAdapterFor(kind->typeName)) << kind->typeName;
    }
}

// The frame's metrics follow the screen's DPI (twips per pixel = 1440 / dpi) and measure text with
// the screen's fonts; without a screen the model's deterministic defaults stay.
TEST(ScreenMetrics, FollowTheScreensDpi) {
    App();
    const ui::ScreenMetrics none = ScreenMetricsFor(nullptr);
    EXPECT_FLOAT_EQ(none.twipsPerPixelX, 15);
    EXPECT_FALSE(none.textWidth);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const ui::ScreenMetrics metrics = ScreenMetricsFor(screen);
    EXPECT_FLOAT_EQ(metrics.twipsPerPixelX, static_cast<float>(1440.0 / screen->logicalDotsPerInchX()));
    ASSERT_TRUE(metrics.textWidth);
    const ui::Font font;
    EXPECT_GT(metrics.textWidth("Wide text", font), metrics.textWidth("i", font));
    EXPECT_GT(metrics.textHeight(font), 0);
}

class AllKindsRender : public MirrorFixture {
protected:
    void SetUp() override { Load("ctlAllKinds.design.xml"); }

    QRect PixelsOf(const ui::Control& control) {
        return TwipsRectToPixels(control.ViewLeft(), control.ViewTop(), control.Width(), control.Height());
    }
};

struct WidgetCase {
    const char* control;
    int index; // -1: a single control
    const char* widgetClass;
};

// Each visual control of the sample gets its kind's widget, placed where its twips say (relative to
// its container, so the widget's position in the view matches the control's view position).
TEST_F(AllKindsRender, EveryVisualControlHasItsKindsWidgetAtItsGeometry) {
    const WidgetCase cases[] = {
        {"lblTitle", -1, "QLabel"},
        {"cmdApply", -1, "QPushButton"},
        {"chkCycle", -1, "QCheckBox"},
        {"optMode", 0, "QRadioButton"},
        {"optMode", 1, "QRadioButton"},
        {"txtLog", -1, "QPlainTextEdit"},
        {"cboUnit", -1, "QComboBox"},
        {"lstItems", -1, "QListWidget"},
        {"filDataSets", -1, "QListWidget"},
        {"frmOuter", -1, "QGroupBox"},
        {"lblInner", -1, "QLabel"},
        {"picDevice", -1, "frame::qt::CanvasWidget"},
        {"lblOnPicture", -1, "QLabel"},
        {"VScroll", -1, "QScrollBar"},
        {"TabStrip", -1, "frame::qt::CanvasWidget"},
        {"stbar", -1, "frame::qt::CanvasWidget"},
        {"prgUpload", -1, "QProgressBar"},
        {"ctlNavigation1", -1, "frame::qt::CanvasWidget"},
    };
    for (const WidgetCase& c : cases) {
        SCOPED_TRACE(c.control);
        const ui::Control& control = c.index < 0
                                         ? *View().Controls().Find(c.control)
                                         : *View().Controls().Find(c.control, static_cast<int16_t>(c.index));
        QWidget* widget = m_Mirror->WidgetFor(control);
        ASSERT_NE(widget, nullptr);
        // CanvasWidget has no meta object of its own; its QWidget base answers.
        const std::string expected =
            std::string(c.widgetClass).rfind("frame::qt::", 0) == 0 ? "QWidget" : c.widgetClass;
        EXPECT_EQ(widget->metaObject()->className(), expected);
        const QRect inView(widget->mapTo(m_Mirror->Widget(), QPoint(0, 0)), widget->size());
        EXPECT_EQ(inView, PixelsOf(control));
        EXPECT_TRUE(widget->isVisibleTo(m_Mirror->Widget()));
    }
    // No widget for the timer and the image list; the menu is a pop-up outside the view.
    EXPECT_EQ(m_Mirror->WidgetFor(*View().Controls().Find("tmrCycle")), nullptr);
    EXPECT_EQ(m_Mirror->WidgetFor(*View().Controls().Find("imgList")), nullptr);
    QWidget* menu = m_Mirror->WidgetFor(*View().Controls().Find("mnuContext"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parentWidget(), nullptr);
}

// The kept image: the sample as designed, written to the build's artefacts folder.
TEST_F(AllKindsRender, WritesAPngOfTheDesignSizeWithThePictureWhereTheBoxLies) {
    const std::string path = ArtifactDir() + "/ctlAllKinds.png";
    std::string error;
    ASSERT_TRUE(m_Mirror->SavePng(path, &error)) << error;

    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    // 9000 x 6000 twips at 15 twips per pixel.
    EXPECT_EQ(image.size(), QSize(600, 400));

    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 10) << "the image is (nearly) blank";

    // The picture box's picture starts inside its 2-pixel border; a label lies on it, so only its
    // top two rows and left two columns show, in the picture's own colours.
    const QImage picture = QImage(QString::fromStdString(platform::os::InstallPath("Resources/Tarvo3PA.bmp")))
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    const QRect box = PixelsOf(Get<ui::PictureBox>("picDevice"));
    const QPoint origin = box.topLeft() + QPoint(2, 2);
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(image.pixel(origin + QPoint(i, j)), picture.pixel(i, j)) << "row " << j << " col " << i;
            EXPECT_EQ(image.pixel(origin + QPoint(j, i)), picture.pixel(j, i)) << "col " << j << " row " << i;
        }
    }
    // The picture's white centre is under the label that lies on the picture box.
    EXPECT_NE(image.pixel(origin + QPoint(8, 8)), picture.pixel(8, 8));
}

// A coloured label inside a frame: its colour fills exactly its rectangle in view pixels.
TEST_F(AllKindsRender, ABackColourFillsExactlyTheControlsRectangle) {
    auto& label = Get<ui::Label>("lblInner");
    label.Caption(""); // no glyph in the way
    label.BackColor(ui::RgbColor(255, 0, 0));
    const QImage image = m_Mirror->Render().convertToFormat(QImage::Format_RGB32);
    const QRect rect = PixelsOf(label);
    ASSERT_EQ(rect, QRect(16, 156, 100, 17)); // (120 + 120, 2100 + 240), 1500 x 255 twips
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(image.pixel(rect.topLeft()), red);
    EXPECT_EQ(image.pixel(rect.bottomRight()), red);
    EXPECT_NE(image.pixel(rect.topLeft() - QPoint(1, 0)), red);
    EXPECT_NE(image.pixel(rect.topLeft() - QPoint(0, 1)), red);
    EXPECT_NE(image.pixel(rect.bottomRight() + QPoint(1, 0)), red);
    EXPECT_NE(image.pixel(rect.bottomRight() + QPoint(0, 1)), red);

    // Hidden from code, it is gone from the next image.
    label.Visible(false);
    const QImage hidden = m_Mirror->Render().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(hidden.pixel(rect.topLeft()), red);
}

class StackedRender : public MirrorFixture {
protected:
    void SetUp() override {
        Load("ctlStacked.design.xml");
        Get<ui::Label>("lblBottom").BackColor(kBlue);
        Get<ui::Label>("lblInFrame").BackColor(kGreen);
    }
    QRgb PixelAt(float xTwips, float yTwips) {
        const QImage image = m_Mirror->Render().convertToFormat(QImage::Format_RGB32);
        return image.pixel(TwipsToPixelX(xTwips), TwipsToPixelY(yTwips));
    }
    static constexpr ui::OleColor kBlue = ui::RgbColor(0, 0, 255);
    static constexpr ui::OleColor kGreen = ui::RgbColor(0, 255, 0);
};

// Earlier in the collection lies on top, in the view and inside a frame, and ZOrder from code
// restacks the widgets at the next sync.
TEST_F(StackedRender, EarlierControlsLieOnTopAndZOrderRestacks) {
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_NE(PixelAt(600, 600), blue); // the button, above the frame and the bottom label
    EXPECT_NE(PixelAt(600, 600), green);
    EXPECT_EQ(PixelAt(1200, 1200), green); // the frame's label, the frame above the bottom label
    EXPECT_NE(PixelAt(2300, 2300), blue);  // the frame's own face
    EXPECT_EQ(PixelAt(2800, 300), blue);   // only the bottom label lies there

    Get<ui::Label>("lblBottom").ZOrder(0);
    EXPECT_EQ(PixelAt(600, 600), blue);
    EXPECT_EQ(PixelAt(1200, 1200), blue);
}

// A user control of a kind the renderer does not know shows its display list: the tool's stand-in
// paints its outline and class name.
TEST_F(AllKindsRender, AnUnknownUserControlKindShowsItsDisplayList) {
    auto& nav = Get<ui::Extender>("ctlNavigation1");
    ASSERT_FALSE(nav.Object()->Canvas().Ops().empty());
    const QImage image = m_Mirror->Render().convertToFormat(QImage::Format_RGB32);
    const QRect rect = PixelsOf(nav);
    // The outline's shadow colour on the left edge, the face inside.
    EXPECT_EQ(image.pixel(rect.left(), rect.center().y()), ToQColor(ui::vbButtonShadow).rgb());
    EXPECT_EQ(image.pixel(rect.center().x(), rect.bottom() - 3), ToQColor(ui::vbButtonFace).rgb());
}

} // namespace
} // namespace frame::qt::test
