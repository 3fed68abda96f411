#pragma once

// The window's banner at its top and the strip with the producer's web address at its
// bottom: both follow the options area's opening and the "Pokaż baner" switch.
#include <QObject>
#include <array>

class QFrame;
class QLabel;
class QWidget;

namespace quorvel {

class WindowBanner final : public QObject {
  public:
    explicit WindowBanner(QWidget* window);

    // The banner's picture for the window's width, or none; the strip at its place.
    void Lay(bool optionsOpen, bool shown);

  private:
    // A click on the banner or the address: the producer's page, when the user wants it.
    void OpenProducerPage();

    QLabel* wideImage_ = nullptr;    // ImgBaner1: with the options open
    QLabel* narrowImage_ = nullptr;  // ImgBaner2
    std::array<QLabel*, 4> lines_{};
    QFrame* strip_ = nullptr;
    QLabel* address_ = nullptr;
};

}  // namespace quorvel
