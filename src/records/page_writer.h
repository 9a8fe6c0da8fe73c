#pragma once
// Writing a printed record's page top to bottom: its fonts and colours, and a cursor at
// the next line's top that lays out headings, label and value pairs and wrapped text.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "draw/canvas.h"

namespace kelvatrix::record_page {

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kLightGrey{200, 200, 200};
inline constexpr Rgb kCurve{0, 128, 0};
inline constexpr Rgb kOverRange{192, 0, 0};
inline constexpr Rgb kPass{0, 128, 0};
inline constexpr Rgb kFail{192, 0, 0};

inline Font Body() { return {"Arial", 9, true, false}; }
inline Font Small() { return {"Arial", 7.5, true, false}; }
inline Font HeadingFont() { return {"Arial", 10, true, true}; }
inline Font Title() { return {"Arial", 15, true, true}; }

inline std::string Or(const std::string& text, const char* otherwise) { return text.empty() ? otherwise : text; }

// Writes the page top to bottom, a cursor at the next line's top.
class PageWriter {
 public:
  PageWriter(Canvas& canvas, SizeF page, double unitsPerMm) : c_(canvas), page_(page), mm_(unitsPerMm) {}

  double Mm(double mm) const { return mm * mm_; }
  double Y() const { return y_; }
  void Skip(double mm) { y_ += Mm(mm); }
  Canvas& Drawing() { return c_; }
  SizeF Page() const { return page_; }

  double LineHeight(const Font& font) { return c_.Metrics(font).lineSpacing; }

  void Text(double x, const Font& font, const std::string& text, Rgb color = kBlack) {
    c_.SetFont(font);
    c_.SetPen({color});
    c_.DrawText(PointF{x, y_}, text);
  }

  void Heading(const std::string& text) {
    Skip(2.5);
    Text(0, HeadingFont(), text);
    y_ += LineHeight(HeadingFont());
    c_.SetPen({kGrey, Mm(0.2)});
    c_.DrawLine({0, y_}, {page_.width, y_});
    Skip(1.2);
  }

  // Label and value pairs in two columns, left then right, a pair a line.
  void Pairs(const std::vector<std::pair<std::string, std::string>>& left,
             const std::vector<std::pair<std::string, std::string>>& right) {
    const double top = y_;
    double bottom = top;
    const double half = page_.width / 2;
    for (const auto& [column, x] : {std::pair{&left, 0.0}, std::pair{&right, half}}) {
      y_ = top;
      // The values line up after the column's widest label.
      double labelWidth = Mm(25);
      for (const auto& pair : *column) labelWidth = std::max(labelWidth, c_.Advance(Body(), pair.first) + Mm(3));
      for (const auto& [label, value] : *column) {
        Text(x, Body(), label, kGrey);
        c_.SetFont(Body());
        c_.SetPen({kBlack});
        const double at = x + labelWidth;
        c_.DrawText(PointF{at, y_}, c_.Elided(Body(), value, half - labelWidth - Mm(2)));
        y_ += LineHeight(Body());
      }
      bottom = std::max(bottom, y_);
    }
    y_ = bottom;
  }

  // `text` broken into lines at spaces (and at its own line ends) to fit the width; at
  // most `maxLines`, the last cut with an ellipsis.
  void Wrapped(const Font& font, const std::string& text, int maxLines, double indent = 0) {
    std::vector<std::string> lines;
    std::string line;
    const double width = page_.width - indent;
    c_.SetFont(font);
    std::size_t i = 0;
    while (i <= text.size()) {
      const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
      const std::string word = text.substr(i, end - i);
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && c_.Advance(font, longer) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      if (end < text.size() && text[end] == '\n') {
        lines.push_back(line);
        line.clear();
      }
      i = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    for (std::size_t n = 0; n < lines.size() && n < static_cast<std::size_t>(maxLines); ++n) {
      const bool last = n + 1 == static_cast<std::size_t>(maxLines) && lines.size() > n + 1;
      Text(indent, font, last ? c_.Elided(font, lines[n] + " ...", width) : lines[n]);
      y_ += LineHeight(font);
    }
  }

 private:
  Canvas& c_;
  SizeF page_;
  double mm_;
  double y_ = 0;
};

}  // namespace kelvatrix::record_page
