// The barogram as the track list's tooltips show it.
#include "flight/Barogram.h"

#include <gtest/gtest.h>

#include <QColor>
#include <algorithm>
#include <vector>

#include "flight/BarogramFixtures.h"

namespace qr::flight {
namespace {

const QColor kOutline(40, 40, 40);

TEST(Barogram, SharpAtOneAndTwoDevicePixelsPerPixel) {
    const auto fixes = sampleFlight();
    const FlightFacts facts = flightFacts(fixes);
    for (const int ratio : {1, 2}) {
        const QImage image = drawBarogram(fixes, facts, ratio);
        ASSERT_EQ(image.size(), kBarogramSize * ratio);
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        // The metre axis is a line of whole pixels in the outline colour, nothing smeared
        // into the pixels beside it.
        // Above the curve, right of the labels.
        const int y = 30 * ratio;
        int outline = 0;
        for (int x = 48 * ratio; x < 60 * ratio; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == kOutline)
                ++outline;
            else
                EXPECT_GT(pixel.lightness(), 200) << "ratio " << ratio << " x " << x;
        }
        EXPECT_EQ(outline, ratio);
    }
}

// Columns of the row of hour labels with any text in them, at one pixel per pixel.
std::vector<bool> labelInk(const QImage& image) {
    std::vector<bool> ink(static_cast<std::size_t>(image.width()), false);
    const int bottom = kBarogramSize.height() - 24;  // the plot's lower edge
    for (int x = 0; x < image.width(); ++x)
        for (int y = bottom + 6; y < kBarogramSize.height() - 4; ++y)
            if (image.pixelColor(x, y).lightness() < 200) ink[static_cast<std::size_t>(x)] = true;
    return ink;
}

TEST(Barogram, TheFirstHourLabelKeepsClearOfTheAxisName) {
    // The flight begins on the hour: its first label stands at the plot's left edge, where
    // the axis name "UTC" ends.
    const auto fixes = sampleFlight();
    ASSERT_EQ(fixes.front().time % 3600, 0);
    const std::vector<bool> ink = labelInk(drawBarogram(fixes, flightFacts(fixes), 1));
    std::size_t x = 0;
    while (x < ink.size() && !ink[x]) ++x;  // the start of "UTC"
    ASSERT_LT(x, 40u);
    while (x < ink.size() && ink[x]) ++x;  // its end: blank columns before the next label
    EXPECT_LE(x, 50u) << "the axis name runs into the first hour label";
    EXPECT_TRUE(std::find(ink.begin() + static_cast<std::ptrdiff_t>(x), ink.end(), true) !=
                ink.end());
}

TEST(Barogram, ATitleGoesAboveTheBarogram) {
    const auto fixes = sampleFlight();
    const QImage plain = drawBarogram(fixes, flightFacts(fixes), 2);
    const QImage titled = withTitle(plain, QStringLiteral("Track 1, 2024-06-12"));
    EXPECT_EQ(titled.devicePixelRatio(), 2);
    EXPECT_EQ(titled.width(), plain.width());
    ASSERT_GT(titled.height(), plain.height());
    const int band = titled.height() - plain.height();
    // The barogram below, unchanged; text in the band above it.
    EXPECT_EQ(titled.copy(0, band, plain.width(), plain.height()), plain);
    bool text = false;
    for (int y = 0; y < band && !text; ++y)
        for (int x = 0; x < titled.width() && !text; ++x)
            text = titled.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(text);
    EXPECT_EQ(withTitle(plain, QString()), plain);
}

TEST(Barogram, TrackWithoutAltitudesGetsItsAxesAndNoFixesNoImage) {
    std::vector<Fix> fixes = sampleFlight();
    for (Fix& fix : fixes) {
        fix.valid = false;
        fix.pressureAltitude = 0;
    }
    EXPECT_FALSE(drawBarogram(fixes, flightFacts(fixes), 1).isNull());
    EXPECT_TRUE(drawBarogram({}, FlightFacts{}, 1).isNull());
}

}  // namespace
}  // namespace qr::flight
