// The store options and browse start folders of the install page.
#include "bridge/installer/install_page.h"
#include "installer_fixture.h"

namespace sky::test {
namespace {

// Both tests fill an InstallerState from the fixture's temporary application-data folders and then
// click store options, which record the choice in that state. The first checks the returned radio
// flags, folder text and recorded selection; the second checks that browseStartFolder answers from
// the recorded choice and the known folders.
TEST_F(InstallerTest, StoreOptionsShowTheFolderOrTheNotDetectedText) {
    fs::create_directories(local / "Packages/Microsoft.Limitless_8wekyb3d8bbwe/LocalCache");
    // This is the one UserCfg.opt in the tree, so the 2024 Store case shows a folder and the other
    // three a not-detected text. The shown folder is the packages path plus Community: /srv/msfs24
    // becomes /srv/msfs24/Community.
    writeFile(local / "Packages/Microsoft.Limitless_8wekyb3d8bbwe/LocalCache/UserCfg.opt",
              "InstalledPackagesPath \"/srv/msfs24\"\n");
    InstallerState s;
    readKnownFolders(s);
    detectInstalls(s);

    struct Case {
        int edition, store;
        bool steamChecked;
        std::string folder;
        int selected;
    };
    const std::vector<Case> cases = {
        {MSFS2020, STEAM, true, std::string(steamNotDetectedText), 1},
        {MSFS2020, MICROSOFT_STORE, false, std::string(msNotDetectedText), 2},
        {MSFS2024, STEAM, true, std::string(steamNotDetectedText), 1},
        {MSFS2024, MICROSOFT_STORE, false, "/srv/msfs24/Community", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition * 2 + c.store);
        const OptionClick click = storeOptionClicked(s, c.edition, c.store);
        EXPECT_EQ(click.steamChecked, c.steamChecked);
        EXPECT_EQ(click.msChecked, !c.steamChecked);
        EXPECT_EQ(click.folder, c.folder);
        // The selection is kept per edition, with 1 for Steam and 2 for the Microsoft Store.
        EXPECT_EQ(c.edition == MSFS2020 ? s.MSFSversionselected : s.MSFSversionselected2024,
                  c.selected);
    }
    // The texts carry no-break spaces where the page needs them.
    EXPECT_NE(steamNotDetectedText.find("using\u00A0Steam\u00A0install."), std::string::npos);
    EXPECT_NE(msNotDetectedText.find("using\u00A0Microsoft store or xbox\u00A0install."),
              std::string::npos);
}

TEST_F(InstallerTest, BrowseStartsWhereTheChosenStoreKeepsItsData) {
    InstallerState s;
    readKnownFolders(s);
    EXPECT_EQ(browseStartFolder(s, MSFS2020), std::nullopt);
    storeOptionClicked(s, MSFS2020, STEAM);
    EXPECT_EQ(browseStartFolder(s, MSFS2020), roaming.string());
    // The 2020 choice must not answer for 2024, where no option has been clicked yet.
    EXPECT_EQ(browseStartFolder(s, MSFS2024), std::nullopt);
    storeOptionClicked(s, MSFS2024, MICROSOFT_STORE);
    EXPECT_EQ(browseStartFolder(s, MSFS2024), local.string());
    s.folders[MSFS2024].localappdata = 0; // the local folder was not obtained
    EXPECT_EQ(browseStartFolder(s, MSFS2024), std::nullopt);
}

} // namespace
} // namespace sky::test
