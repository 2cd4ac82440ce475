// Pictures of the install page and the two tabs of the main page, written under the build
// tree for a person to look at.  Asserts the size and that the pictures are drawn.
#include "bridge/app/marshal.h"
#include "bridge/app/supervision.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "tests/bridge/app/app_fixture.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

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

void saveAndCheck(MyForm& form, const char* name) {
    const QImage image = form.grab().toImage();
    EXPECT_EQ(image.size(), QSize(597, 335)) << name;
    EXPECT_GT(distinctColours(image), 20u) << name;
    std::filesystem::create_directories(SKY_SCREENSHOT_DIR);
    const auto file = std::filesystem::path(SKY_SCREENSHOT_DIR) / name;
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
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
