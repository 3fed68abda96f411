#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "recording/recording_reader.h"
#include "regional/regional_settings.h"
#include "seal/seal_verifier.h"
#include "view/trend_plot.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quorvel {

// "2 pliki", "5 plików": a number of files in Polish.
QString FilesCountText(size_t count);

// A recording's points drawn as the viewer draws them: its breaks, the axis of its kind, the
// time from `first` to `last` (a second at least, which it returns) over the range of the
// values there.
TrendViewport::Range FrameRecording(TrendRenderer& renderer, TrendViewport& viewport,
                                    const TrendStore& store, const std::vector<double>& breaks,
                                    const RecordingSummary& summary, double first, double last);

// The plot of a recording: its home view is the whole recording over the range of its
// values.
class RecordingPlot : public TrendPlot {
    Q_OBJECT

  public:
    explicit RecordingPlot(QWidget* parent = nullptr);
    // The points read, the times at which the recording stopped, and what they are drawn
    // against.
    void ShowRecording(TrendStore&& store, const std::vector<double>& breaks,
                       const RecordingSummary& summary);
    // The recording's files, for copying the visible span out of them.
    void SetFiles(std::vector<std::string> files, const RegionalSettings& regional);
    // The events file's lines with their places, when the recording has one.
    void SetEventLines(std::optional<std::vector<std::pair<double, std::string>>> lines) {
        eventLines_ = std::move(lines);
    }
    // The visible span as a cut of the recording: the file's own lines, byte for byte; and
    // the span's events (their lines as they stand) in the events file beside it.
    SpanWork VisibleSpanWork(const QString& path) const override;

  private:
    std::optional<std::vector<std::pair<double, std::string>>> eventLines_;
    std::vector<std::string> files_;
    RegionalSettings regional_;
};

// A window of its own onto one recording (one file or all its part files): the whole
// recording on opening, looked through as the live chart's history, with a check box for
// each of the four series and the file's span in the title and the status line.
//
// The files are read on a thread of the window's while the rest of the program goes on; a
// read that takes longer than half a second shows its progress with "Anuluj". Closing the
// window cancels a read still running.
class RecordingViewer : public QWidget {
    Q_OBJECT

  public:
    // `titles`: the series' titles as the live chart has them.
    RecordingViewer(std::vector<std::string> files, const RegionalSettings& regional,
                    const std::array<QString, 4>& titles, QWidget* parent = nullptr);
    ~RecordingViewer() override;

    bool Reading() const { return reader_.joinable(); }
    const ReadResult& Result() const { return result_; }
    RecordingPlot& Plot() { return *plot_; }
    QString StatusText() const;
    // The figures of the view below the plot.
    QString FiguresText() const;
    // The seal's verdict on the files, once checked; empty while it is checked and when the
    // recording has no seal.
    QString SealText() const;

    const std::vector<std::string>& Files() const { return files_; }

  signals:
    // The seal's check ended.
    void SealChecked();
    // "Raport PDF...": a report of the records from `from` to `to` (the view, or the whole
    // recording), asked of whoever makes reports.
    void ReportAsked(double from, double to);

    // The read ended: read, failed or cancelled.
    void ReadingEnded();

  private:
    void StartReading();
    void ReadingDone(std::shared_ptr<ReadResult> result, std::shared_ptr<TrendStore> store,
                     std::shared_ptr<std::vector<double>> breaks);
    void Progress(uint64_t done, uint64_t total);
    void ShowSummary();
    // The events file beside the recording: flags on the plot and the list beside it.
    void ShowEvents();
    // A click on an event in the list: the view moves there.
    void ShowEventAt(double x);
    void ShowFigures();
    QString PointTime(double x) const;
    // Its time of day in the file's form (with milliseconds when the file has them).
    QString ClockTime(double x) const;
    QString FilesText() const;

    std::vector<std::string> files_;
    RegionalSettings regional_;
    RegionalSettings fileNumbers_;  // the regional settings with the file's decimal separator
    RecordingPlot* plot_ = nullptr;
    // In the plot's place until there is something to plot: while the file is read, and
    // when it holds no measurement or cannot be read (what it says).
    QLabel* noPlot_ = nullptr;
    QListWidget* events_ = nullptr;
    QPushButton* readAgain_ = nullptr;
    QPushButton* report_ = nullptr;
    // The view or the whole recording, as the user chooses when the view is not the whole.
    void AskForReport();
    // The file changed while it was read: read it again as it is now.
    void ReadAgain();
    QStackedWidget* plotPlace_ = nullptr;
    std::array<QCheckBox*, 4> shown_{};
    QLabel* figures_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::thread reader_;
    // The files checked against their seal, beside the status line.
    void CheckSeal();
    void ShowSeal(const SealVerdict& verdict);
    QLabel* seal_ = nullptr;
    std::atomic<bool> sealCancelled_{false};
    std::thread sealChecker_;
    ReadResult result_;
};

}  // namespace quorvel
