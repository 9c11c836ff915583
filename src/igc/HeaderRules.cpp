#include "igc/HeaderRules.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "igc/IgcHeaderLines.h"

namespace qr::header {

namespace {

constexpr std::array<std::string_view, kLastClass> kClassNames = {
    "Paraglider open",
    "Paraglider sport",
    "Flexible Wing (FAI class 1)",
    "Rigid Wing (FAI class 5)",
    "Paraglider (FAI class 3)",
    "Paraglider Tandem",
    "default",
};

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::size_t kNoLimit = std::string_view::npos;

// The fewest characters of each field, by Field (the pilot ID needs exactly its maximum).
constexpr std::array<std::size_t, kFieldCount> kMinLengths = {5, 5, 2, 5, 4, 5, 4, 0};

constexpr std::array<std::size_t, kFieldCount> kMaxLengths = {
    igc::valueLimit(igc::kPilotLine),
    igc::valueLimit(igc::kGliderTypeLine),
    igc::valueLimit(igc::kGliderIdLine),
    igc::valueLimit(igc::kCompetitionClassLine),
    igc::valueLimit(igc::kSiteLine),
    igc::valueLimit(igc::kCompetitionIdLine),
    4,
    kNoLimit,
};

Flaw textFlaw(Field field, std::string_view text) {
    const auto i = static_cast<std::size_t>(field);
    if (hasControlCharacter(text)) return Flaw::ControlCharacter;
    if (text.size() > kMaxLengths[i]) return Flaw::TooLong;
    if (text.size() < kMinLengths[i]) return Flaw::TooShort;
    return Flaw::None;
}

}  // namespace

std::string_view className(int position) {
    if (position < kFirstClass || position > kLastClass)
        throw std::out_of_range("class position " + std::to_string(position));
    return kClassNames[static_cast<std::size_t>(position - kFirstClass)];
}

int classPosition(std::string_view text) {
    const auto found = std::find(kClassNames.begin(), kClassNames.end(), text);
    if (found == kClassNames.end()) return kFirstClass;
    return kFirstClass + static_cast<int>(found - kClassNames.begin());
}

int stepClass(int position, int steps) {
    const int count = kLastClass - kFirstClass + 1;
    const int offset = ((position - kFirstClass + steps) % count + count) % count;
    return kFirstClass + offset;
}

std::string cutPilotId(std::string_view text) {
    const auto end = std::find_if_not(text.begin(), text.end(), isAsciiLetter);
    return std::string(text.begin(), end);
}

std::string directoryPart(std::string_view path) {
    const auto last = path.rfind('/');
    if (last == std::string_view::npos) return {};
    return std::string(path.substr(0, last + 1));
}

std::string withFinalSeparator(std::string directory) {
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

std::string saveDirectoryOf(std::string_view path) {
    const std::string directory = directoryPart(path);
    if (directory.empty()) return "./";
    return directory;  // ends with '/' by construction
}

std::string proposedSaveDirectory(std::string_view homeFolder) {
    return withFinalSeparator(std::string(homeFolder));
}

bool isExistingDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path), error);
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::size_t maxLength(Field field) {
    return kMaxLengths[static_cast<std::size_t>(field)];
}

std::string flawText(Field field, Flaw flaw) {
    const auto i = static_cast<std::size_t>(field);
    switch (flaw) {
        case Flaw::None:
            return {};
        case Flaw::TooShort:
            if (field == Field::PilotId) return "nicht genau 4 Buchstaben";
            return "zu kurz (mindestens " + std::to_string(kMinLengths[i]) + " Zeichen)";
        case Flaw::TooLong:
            return "zu lang (höchstens " + std::to_string(kMaxLengths[i]) + " Zeichen)";
        case Flaw::ControlCharacter:
            return "enthält ein Steuerzeichen (Zeilenumbruch, Tabulator, …)";
        case Flaw::NoDirectory:
            return "kein vorhandener Ordner";
    }
    return {};
}

Plausibility checkPlausibility(const FieldTexts& fields, bool namesFromLogger,
                               const DirectoryTest& isDirectory) {
    Plausibility result;
    auto set = [&result](Field field, Flaw flaw) {
        result.flaws[static_cast<std::size_t>(field)] = flaw;
        result.fieldPasses[static_cast<std::size_t>(field)] = flaw == Flaw::None;
    };
    set(Field::PilotName, textFlaw(Field::PilotName, fields.pilotName));
    set(Field::GliderType, textFlaw(Field::GliderType, fields.gliderType));
    set(Field::GliderId, textFlaw(Field::GliderId, fields.gliderId));
    set(Field::CompetitionClass, textFlaw(Field::CompetitionClass, fields.competitionClass));
    set(Field::Site, textFlaw(Field::Site, fields.site));
    set(Field::ContestName, textFlaw(Field::ContestName, fields.contestName));
    set(Field::PilotId, textFlaw(Field::PilotId, fields.pilotId));
    set(Field::Path, isDirectory(fields.path) ? Flaw::None : Flaw::NoDirectory);

    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Flaw flaw = result.flaws[i];
        const bool hidden = namesFromLogger && i < 3;  // the logger supplies these
        result.blocking[i] = flaw != Flaw::None && (!hidden || flaw != Flaw::TooShort);
    }
    result.confirmVisible = std::none_of(result.blocking.begin(), result.blocking.end(),
                                         [](bool blocks) { return blocks; });
    return result;
}

const std::array<StoredValue, 8> kStoredValues = {{
    {igckeys::kPilot, &IgcHeaderValues::pilotName},
    {igckeys::kGliderType, &IgcHeaderValues::gliderType},
    {igckeys::kGliderId, &IgcHeaderValues::gliderId},
    {igckeys::kCompetitionId, &IgcHeaderValues::competitionId},
    {igckeys::kClass, &IgcHeaderValues::competitionClass},
    {igckeys::kSite, &IgcHeaderValues::site},
    {igckeys::kPilotId, &IgcHeaderValues::pilotId},
    {igckeys::kPath, &IgcHeaderValues::saveDirectory},
}};

}  // namespace qr::header
