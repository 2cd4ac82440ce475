// Small controls of the bridge's window that the toolkit has no exact match for.  Window
// thread only.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QRadioButton>

// A transparent button that shows nothing but its image, stretched over it, when it has one:
// the title-strip buttons, RESET, the tab headings, the lamps and the choices.
class ImageButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit ImageButton(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    void clearImage() { setImage(QPixmap()); }
    const QPixmap& image() const { return image_; }
    bool hasImage() const { return !image_.isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap image_;
};

// An option button that does not check itself when clicked; its click handler decides.
class ManualOptionButton : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};
