/*
 * Paints the window's images and the program icon in code instead of loading them from files. A
 * request goes through picture(), which looks up a row of kPictures by enumeration value, has
 * render() run that row's paint function on a transparent pixmap, and keeps the result for later
 * requests. The paint functions are built from shared draw helpers that pass one QPainter along,
 * so pen, brush and font carry over from one helper to the next and the order of calls matters.
 * The icon takes a separate path through QImage and shares only the logo and the band colour.
 */
#include "bridge/app/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>

namespace {

// Colours of the page frame.
const QColor kBand(36, 45, 56);
const QColor kBandLine(75, 91, 106);
const QColor kBody(74, 122, 170);
const QColor kTabBack(52, 86, 122);
const QColor kHeading(255, 255, 255);
const QColor kText(236, 242, 248);
const QColor kDotOff(200, 40, 40);
const QColor kChoiceOff(150, 156, 162);

constexpr int kWidth = 597;
constexpr int kHeight = 335;
constexpr int kBandHeight = 105;
// Equal to kBandHeight, so the tabs start right under the band; the two values move together.
constexpr int kTabTop = 105;
constexpr int kTabHeight = 31;
// Two tabs end at x = 380. The "Connection" heading starts at x = 420 within the tabs' height, so
// tabs wider than 210 would run under it.
constexpr int kTabWidth = 190;
constexpr int kDot = 22;

// The highlight sits a sixth of the size up and left of the centre: for a 22 pixel dot at the
// origin, at 7.3 instead of 11. The 2 pixel inset keeps the outline within r.
void drawDot(QPainter& p, QRectF r, const QColor& colour) {
    QRadialGradient g(r.center() - QPointF(r.width() / 6, r.height() / 6), r.width() / 1.6);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour.darker(120));
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(g);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
}

void drawLogo(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(120, 190, 255), 3));
    // Keeps the open V path from being filled as a triangle. It also stays in force after
    // paintFrame(), where the tab outlines depend on it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    QPainterPath v;
    const QPointF c = r.center();
    // The V scales with the logo but the pen widths do not, so strokes look heavier in small
    // icons.
    const double w = r.width();
    v.moveTo(c.x() - w * 0.28, c.y() - w * 0.2);
    v.lineTo(c.x(), c.y() + w * 0.24);
    v.lineTo(c.x() + w * 0.28, c.y() - w * 0.2);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(v);
}

void drawMinimizeSymbol(QPainter& p, QPointF c) {
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(c + QPointF(-7, 4), c + QPointF(7, 4));
}

void drawCloseSymbol(QPainter& p, QPointF c) {
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
    p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
}

void paintFrame(QPainter& p) {
    p.fillRect(0, 0, kWidth, kHeight, kBody);
    QLinearGradient band(0, 0, 0, kBandHeight);
    band.setColorAt(0, kBand.lighter(120));
    band.setColorAt(1, kBand);
    p.fillRect(0, 0, kWidth, kBandHeight, band);
    // Covers the band's last three rows, 102 to 104, so it must come after the band's fill.
    p.fillRect(0, kBandHeight - 3, kWidth, 3, kBandLine);
    drawLogo(p, QRectF(22, 24, 56, 56));
    p.setPen(Qt::white);
    p.setFont(windowFont(24, true));
    p.drawText(QPointF(94, 56), "VELMORA");
    p.setPen(QColor(170, 200, 230));
    p.setFont(windowFont(11));
    p.drawText(QPointF(96, 80), "RWK  \u2022  FCU bridge for MSFS");
    drawMinimizeSymbol(p, QPointF(550, 18));
    drawCloseSymbol(p, QPointF(580, 18));
}

void paintBlankpage(QPainter& p) {
    paintFrame(p);
}

// The point is the left end of the text's baseline, not its top corner.
void drawHeading(QPainter& p, QPointF at, const QString& text) {
    QFont f = windowFont(10, true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(kHeading);
    p.drawText(at, text);
}

// A choice's grey dot at the choice control's place, with its label to the right.
void drawChoice(QPainter& p, QPoint at, const QString& label) {
    drawDot(p, QRectF(at, QSizeF(kDot, kDot)), kChoiceOff);
    p.setFont(windowFont(9.75));
    p.setPen(kText);
    // Set after drawDot(), which leaves its own pen. The 120 pixel box may reach past the next
    // choice: "Both" has 52 to 172 while the next dot starts at 125, so labels in a row must be
    // short.
    p.drawText(QRectF(at.x() + kDot + 6, at.y(), 120, kDot), Qt::AlignVCenter | Qt::AlignLeft,
               label);
}

void drawTabs(QPainter& p, int front) {
    const std::array<QString, 2> names{"Dorvik FCU", "Dorvik EFIS"};
    for (int i = 0; i < 2; ++i) {
        const QRect r(i * kTabWidth, kTabTop, kTabWidth, kTabHeight);
        p.fillRect(r, i == front ? kBody : kTabBack);
        p.setPen(QPen(kBandLine, 1));
        // drawRect() also fills with the current brush, so tabs are drawn before any dot or button
        // sets one.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setFont(windowFont(11, i == front));
        p.setPen(i == front ? Qt::white : QColor(190, 205, 220));
        p.drawText(r, Qt::AlignCenter, names[i]);
    }
    // Paints over the front tab's bottom edge so that it opens into the page; for tab 1 this is x
    // = 191, 188 wide, leaving the side edges standing.
    p.fillRect(front * kTabWidth + 1, kTabTop + kTabHeight - 1, kTabWidth - 2, 2, kBody);
}

// Pressed, the gradient runs from dark to light instead of light to dark and the label moves one
// pixel down and right, which makes the face look sunken.
void drawResetFace(QPainter& p, QRectF r, bool pressed) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pressed ? QColor(90, 20, 20) : QColor(210, 60, 55));
    g.setColorAt(1, pressed ? QColor(150, 40, 36) : QColor(140, 28, 26));
    p.setPen(QPen(QColor(60, 10, 10), 2));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 10, 10);
    p.setPen(pressed ? QColor(220, 200, 200) : Qt::white);
    p.setFont(windowFont(16, true));
    p.drawText(r.translated(pressed ? 1 : 0, pressed ? 1 : 0), Qt::AlignCenter, "RESET");
}

// Lamps are painted in their off state, at y = 140, 174 and 208; the last ends at 230, above the
// RESET face at 241.
void drawConnection(QPainter& p) {
    drawHeading(p, QPointF(420, 128), "Connection");
    const std::array<QString, 3> lamps{"Dorvik FCU", "Dorvik EFIS", "Add-on"};
    for (int i = 0; i < 3; ++i) {
        const int y = 140 + 34 * i;
        p.setFont(windowFont(9.75));
        p.setPen(kText);
        p.drawText(QRectF(400, y, 116, kDot), Qt::AlignVCenter | Qt::AlignRight, lamps[i]);
        drawDot(p, QRectF(524, y, kDot, kDot), kDotOff);
    }
    drawResetFace(p, QRectF(419, 241, 138, 62), false);
}

void paintFcuTab(QPainter& p) {
    paintFrame(p);
    drawTabs(p, 0);
    drawHeading(p, QPointF(22, 164), "Assign EXPED to");
    drawChoice(p, {26, 176}, "EXPED");
    drawChoice(p, {26, 210}, "TO CONF");
    drawChoice(p, {26, 243}, "FD");
    drawChoice(p, {26, 275}, "LS");
    drawConnection(p);
}

void paintEfisTab(QPainter& p) {
    paintFrame(p);
    drawTabs(p, 1);
    drawHeading(p, QPointF(22, 157), "EFIS control assignment");
    drawChoice(p, {24, 168}, "Both");
    drawChoice(p, {125, 168}, "Capt Only");
    drawChoice(p, {268, 168}, "FO Only");
    drawHeading(p, QPointF(22, 228), "Additional EFIS Mode Selector Slot");
    drawChoice(p, {24, 238}, "Default");
    drawChoice(p, {170, 238}, "Alternate");
    drawConnection(p);
}

void paintGreen(QPainter& p) {
    drawDot(p, QRectF(0, 0, kDot, kDot), QColor(40, 200, 60));
}

void paintSelectedMark(QPainter& p) {
    drawDot(p, QRectF(0, 0, kDot, kDot), QColor(250, 250, 250));
}

// Same 138 by 62 as the unpressed face in drawConnection() and the row in kPictures; all three
// must agree.
void paintResetPressed(QPainter& p) {
    drawResetFace(p, QRectF(0, 0, 138, 62), true);
}

void paintPressedSquare(QPainter& p, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 1, 29, 29), 4, 4);
}

void paintClosePressed(QPainter& p) {
    paintPressedSquare(p, QColor(200, 40, 40));
    drawCloseSymbol(p, QPointF(15.5, 15.5));
}

void paintMinimizePressed(QPainter& p) {
    paintPressedSquare(p, QColor(90, 110, 130));
    drawMinimizeSymbol(p, QPointF(15.5, 15.5));
}

struct PictureSpec {
    // Read only by the order check; lookups go by position.
    Picture id;
    int width;
    int height;
    void (*paint)(QPainter&);
};

constexpr std::array<PictureSpec, static_cast<std::size_t>(Picture::count)> kPictures{{
    {Picture::Blankpage, kWidth, kHeight, paintBlankpage},
    {Picture::FCU_bkg, kWidth, kHeight, paintFcuTab},
    {Picture::label1, kWidth, kHeight, paintEfisTab},
    {Picture::GREEN, kDot, kDot, paintGreen},
    {Picture::RED, kDot, kDot, paintSelectedMark},
    {Picture::RESET_photo, 138, 62, paintResetPressed},
    {Picture::close_photo, 31, 31, paintClosePressed},
    {Picture::minimize_photo, 31, 31, paintMinimizePressed},
}};

// Also catches a forgotten row: a ninth picture without one would leave a zeroed entry whose id 0
// differs from its index 8, and the build stops.
constexpr bool tableInOrder() {
    for (std::size_t i = 0; i < kPictures.size(); ++i)
        if (static_cast<std::size_t>(kPictures[i].id) != i) return false;
    return true;
}
static_assert(tableInOrder(), "kPictures rows follow the Picture enumeration");

QPixmap render(const PictureSpec& spec) {
    QPixmap pixmap(spec.width, spec.height);
    // A new pixmap's content is undefined, and the dots and rounded faces do not cover their
    // corners.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    spec.paint(p);
    return pixmap;
}

void paintIcon(QPainter& p, int size) {
    const QRectF r(0, 0, size, size);
    p.setPen(Qt::NoPen);
    p.setBrush(kBand);
    p.drawRoundedRect(r, size / 6.0, size / 6.0);
    drawLogo(p, r.adjusted(size * 0.12, size * 0.12, -size * 0.12, -size * 0.12));
}

} // namespace

// The reference stays valid until the program exits, as a filled slot is never replaced.
// Picture::count is not a valid argument.
const QPixmap& picture(Picture which) {
    static std::array<QPixmap, kPictures.size()> cache;
    auto& pixmap = cache[static_cast<std::size_t>(which)];
    if (pixmap.isNull()) pixmap = render(kPictures[static_cast<std::size_t>(which)]);
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
    return icon;
}

// Draws no text, since fonts need an application object and this must work without one.
QImage programIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, size);
    return image;
}

void installFontSubstitutes() {
    // Liberation Sans keeps the advance widths of the Helvetica-class faces, which the
    // window's texts were laid out for; DejaVu Sans is the last resort.
    QFont::insertSubstitutions(kWindowFontFamily, {"Liberation Sans", "Arial", "DejaVu Sans"});
}

// Takes fractions, as 9.75 points make 13 whole pixels at 96 dpi.
QFont windowFont(double pointSize, bool bold) {
    QFont font(kWindowFontFamily);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
