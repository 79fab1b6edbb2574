// links: animation_output
// Text to frames. Rebuilding the preview of 200 characters in mixed sizes
// and colours (rasterise, crop, lay out, paint the lamp matrix), against one
// painter drawing the same characters into one image (goal: under 50 ms).
// Writing 300 frames of the text on 100,000 lamps (100 chains of 1,000 lamps),
// against copying one prepared buffer into each frame (goal: under 1 s).
#include <benchmark/benchmark.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "animation_output/glyph_raster.h"
#include "animation_output/text_grid.h"
#include "animation_output/text_grid_frames.h"
#include "layout_core/frame_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// The matrix is 100 rows of 1,000 lamps, matching the 100 chains that Layout builds.
constexpr int kRows = 100;
constexpr int kCols = 1000;
constexpr int kFrames = 300;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// 200 characters in five lines: Latin, digits and Chinese in sizes 9 to 27
// and eight colours.
void FillText(QTextDocument& doc) {
  doc.setDefaultFont(QFont(QStringLiteral("Tahoma"), 9));
  const QString text = QStringLiteral("Quorvel LED 2026 文字效果 Scrolling text: ok!");
  QTextCursor cursor(&doc);
  // n counts characters across all five lines, 5 x 40 = 200; size, colour and the character chosen
  // all derive from it.
  int n = 0;
  for (int line = 0; line < 5; ++line) {
    if (line > 0) cursor.insertBlock();
    for (int i = 0; i < 40; ++i, ++n) {
      QTextCharFormat f;
      // Sizes run from 9 to 27. For n = 3: 9 + 21 % 19 = 11.
      f.setFontPointSize(9 + (n * 7) % 19);
      // Hue steps 45 degrees per character, so there are eight colours. For n = 9: 405 % 360 = 45.
      f.setForeground(QColor::fromHsv((n * 45) % 360, 255, 255));
      // Characters are taken from text in turn, wrapping at its end.
      cursor.insertText(QString(text.at(n % text.size())), f);
    }
  }
}

std::uint32_t Background() { return 0x000000; }

void BM_RebuildPreview(benchmark::State& state) {
  QTextDocument doc;
  FillText(doc);
  // The baseline draws each run of one format with its own font.
  struct Run {
    QString text;
    QFont font;
  };
  std::vector<Run> runs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Each fragment keeps the document's default family with its own point size.
      runs.push_back({f.text(), qv::MakeGlyphFont(doc.defaultFont().family(),
                                                  static_cast<int>(f.charFormat().fontPointSize()))});
    }
  }
  QImage canvas(1200, 400, QImage::Format_RGB32);
  double rebuild = 0, bare = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      // The painter lives in this scope, so its drawing is finished when it is destroyed, before
      // t1.
      canvas.fill(Qt::white);
      QPainter p(&canvas);
      p.setPen(Qt::black);
      int x = 0;
      for (const Run& r : runs) {
        p.setFont(r.font);
        // x advances 22 per run and wraps every 1,100 to a new row 40 down. For example, x = 1,122
        // draws at (22, 80).
        p.drawText(x % 1100, 40 + x / 1100 * 40, r.text);
        x += 22;
      }
    }
    const auto t1 = Clock::now();
    // Only grid building, layout and painting the lamp matrix are timed as the rebuild.
    const qv::TLineInfoArray lines = qv::BuildTextGridDynamic(doc, 1.3f, 3, 200);
    const qv::TPixelMatrix pixels = qv::LayOutTextPixels(lines, {qv::tdLinesDown, 1, 5, 5});
    qv::TLampMatrix matrix;
    qv::PaintLampMatrix(pixels, Background(), kRows, kCols, matrix);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(matrix.data());
    benchmark::DoNotOptimize(canvas.constBits());
    state.SetIterationTime(Seconds(t2 - t1));
    bare += Seconds(t1 - t0);
    rebuild += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chars"] = 200;
  state.counters["bare_draw_ms"] = bare / n * 1e3;
  state.counters["rebuild_ms"] = rebuild / n * 1e3;
  state.counters["rebuild_over_bare"] = rebuild / bare;
}
BENCHMARK(BM_RebuildPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

const qv::TGraphList& Layout() {
  // Built once on first use and shared for the life of the process.
  static const qv::TGraphList graphs = [] {
    qv::TGraphList g;
    for (int r = 1; r <= kRows; ++r) {
      auto chain = std::make_unique<qv::TGraph>(r, nullptr);
      // Every other chain runs right to left, as wiring snakes.
      for (int i = 0; i < kCols; ++i) {
        // Odd rows number columns 1 to 1,000 and even rows 1,000 down to 1. Row 2 with i = 0 is
        // column 1,000.
        const int c = r % 2 ? i + 1 : kCols - i;
        chain->AddNode(std::make_unique<qv::TGraphNode>(static_cast<float>(c), static_cast<float>(r), 0u, 1.f,
                                                        i + 1, "", false, c, r));
      }
      g.push_back(std::move(chain));
    }
    return g;
  }();
  return graphs;
}

void BM_WriteFrames(benchmark::State& state) {
  QTextDocument doc;
  FillText(doc);
  qv::TLampMatrix matrix;
  qv::PaintLampMatrix(
      qv::LayOutTextPixels(qv::BuildTextGridDynamic(doc, 1.3f, 3, 200), {qv::tdLinesDown, 1, 5, 5}),
      Background(), kRows, kCols, matrix);
  const qv::TGraphList& graphs = Layout();
  // Four bytes per lamp: 4 x 100 x 1,000 = 400,000 bytes a frame.
  const std::vector<std::uint8_t> prepared(std::size_t{4} * kRows * kCols, 0x5A);
  double text = 0, plain = 0;
  for (auto _ : state) {
    // Both managers are made before t0, so their construction falls in neither span.
    auto baseline = std::make_unique<qv::TFrameGraphManager>();
    auto effect = std::make_unique<qv::TFrameGraphManager>();
    const auto t0 = Clock::now();
    const auto size = static_cast<std::int64_t>(prepared.size());
    for (int i = 0; i < kFrames; ++i) {
      // Frame i starts at offset i x 400,000 and holds 400,000 bytes.
      auto frame = std::make_unique<qv::TFrameGraphclass>(i, i * size, size);
      std::memcpy(frame->FrameBuffer().data(), prepared.data(), prepared.size());
      baseline->AppendFrame(std::move(frame));
    }
    const auto t1 = Clock::now();
    // Freeing the baseline's 300 frames happens between the spans and is timed by neither.
    baseline.reset();
    const auto t2 = Clock::now();
    // The frame bytes are computed once inside the timed span. Each append then starts from the
    // offset the previous one returned.
    const std::vector<std::uint8_t> bytes = qv::TextFrameBytes(graphs, matrix, kRows, kCols);
    std::int64_t offset = qv::RunStartOffset(*effect);
    for (int i = 0; i < kFrames; ++i) offset = qv::AppendTextFrame(*effect, offset, bytes);
    const auto t3 = Clock::now();
    // Touching the last frame keeps the appends from being optimised away.
    benchmark::DoNotOptimize(effect->Frame(kFrames - 1).FrameBuffer().data());
    state.SetIterationTime(Seconds(t3 - t2));
    plain += Seconds(t1 - t0);
    text += Seconds(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lamps"] = kRows * kCols;
  state.counters["plain_ms"] = plain / n * 1e3;
  state.counters["text_ms"] = text / n * 1e3;
  state.counters["text_over_plain"] = text / plain;
}
BENCHMARK(BM_WriteFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the offscreen platform is used, unless the caller already chose one. It must
  // be set before QGuiApplication is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication must exist before the benchmarks use fonts, painters and text layout.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
