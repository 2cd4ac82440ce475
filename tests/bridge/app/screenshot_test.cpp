// Pictures of the install page and the two tabs of the main page, written under the build
// tree for a person to look at.  Asserts the size and that the pictures are drawn.
#include "bridge/app/marshal.h"
#include "bridge/app/supervision.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "tests/bridge/app/app_fixture.h"

#include <QImage>
#include <QPixmap>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using apptest::BridgeEnv;

namespace {

// Distinct colours in a coarse sample: a blank or single-colour picture has one or two.
std::size_t distinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
    return colours.size();
}

// The centre of an option's round indicator, in the window's coordinates.
QPoint indicatorCentre(MyForm& form, QRadioButton* option) {
    QStyleOptionButton look;
    look.initFrom(option);
    const QRect indicator =
        option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &look, option);
    return option->mapTo(&form, indicator.center());
}

QImage saveAndCheck(MyForm& form, const char* name) {
    const QImage image = form.grab().toImage();
    EXPECT_EQ(image.size(), QSize(597, 335)) << name;
    EXPECT_GT(distinctColours(image), 20u) << name;
    std::filesystem::create_directories(SKY_SCREENSHOT_DIR);
    const auto file = std::filesystem::path(SKY_SCREENSHOT_DIR) / name;
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
    return image;
}

} // namespace

TEST(Screenshots, InstallPageFcuTabAndEfisTab) {
    BridgeEnv env;
    MyForm& form = env.window();
    form.show();
    showInstallPageFromWorker();
    saveAndCheck(form, "install_page.png");

    EFIS_connected = 1;
    form.changetoscreentwo();
    form.setLamp(Lamp::HardwareLED, true);
    form.setLamp(Lamp::AddonLED, false);
    saveAndCheck(form, "fcu_tab.png");

    form.EFIS_tab->click();
    saveAndCheck(form, "efis_tab.png");
}

TEST(Screenshots, EveryPictureIsDrawnAtItsSize) {
    BridgeEnv env;
    const struct {
        Picture id;
        QSize size;
    } pictures[] = {
        {Picture::Blankpage, {597, 335}}, {Picture::FCU_bkg, {597, 335}},
        {Picture::label1, {597, 335}},    {Picture::GREEN, {22, 22}},
        {Picture::RED, {22, 22}},         {Picture::RESET_photo, {138, 62}},
        {Picture::close_photo, {31, 31}}, {Picture::minimize_photo, {31, 31}},
    };
    for (const auto& p : pictures) {
        const QImage image = picture(p.id).toImage();
        EXPECT_EQ(image.size(), p.size);
        EXPECT_GT(distinctColours(image), 1u);
    }
    // The lamp's dot is green, the selected mark white.
    const QColor green = picture(Picture::GREEN).toImage().pixelColor(11, 11);
    EXPECT_GT(green.green(), green.red() + 60);
    const QColor white = picture(Picture::RED).toImage().pixelColor(11, 11);
    EXPECT_GT(white.lightness(), 200);
    EXPECT_FALSE(programIcon().isNull());
}

TEST(Screenshots, InstallPageShowsWhichStoreIsChosen) {
    BridgeEnv env;
    MyForm& form = env.window();
    form.show();
    showInstallPageFromWorker();
    struct Edition {
        ManualOptionButton* steam;
        ManualOptionButton* store;
    };
    const Edition editions[] = {{form.Steam, form.WindowsStore},
                                {form.radioButton2, form.radioButton1}};
    for (const bool steam : {true, false}) {
        for (const auto& e : editions) (steam ? e.steam : e.store)->click(); // the user's choice
        const QImage image =
            saveAndCheck(form, steam ? "install_page_steam.png" : "install_page_store.png");
        for (const auto& e : editions) {
            ManualOptionButton* chosen = steam ? e.steam : e.store;
            ManualOptionButton* other = steam ? e.store : e.steam;
            ASSERT_TRUE(chosen->isChecked());
            ASSERT_FALSE(other->isChecked());
            // The chosen one's dot stands out from the empty circle of the other.
            const QColor dot = image.pixelColor(indicatorCentre(form, chosen));
            const QColor empty = image.pixelColor(indicatorCentre(form, other));
            EXPECT_GT(std::abs(dot.lightness() - empty.lightness()), 120)
                << chosen->objectName().toStdString() << " dot " << dot.name().toStdString()
                << " on " << empty.name().toStdString();
            // The words beside the dots keep their white.
            EXPECT_EQ(chosen->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
    }
}
