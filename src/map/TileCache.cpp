#include "map/TileCache.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qr::map {
namespace {

constexpr std::string_view kPlaceholders[] = {"{z}", "{x}", "{y}"};

std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The text after "scheme://" up to the first '/', '?' or '#'.
std::string_view hostOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    const std::string_view rest = url.substr(scheme + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

bool absolute(const char* path) {
    return path && path[0] == '/';
}

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string extensionOf(std::string_view urlTemplate) {
    const std::string_view path = urlTemplate.substr(0, urlTemplate.find_first_of("?#"));
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "tile";
    const std::string_view extension = path.substr(dot + 1);
    if (extension.empty() || extension.size() > 4) return "tile";
    for (const char c : extension)
        if (!std::isalpha(static_cast<unsigned char>(c))) return "tile";
    return std::string(extension);
}

}  // namespace

std::string tileCacheFolder(const char* xdgCacheHome, const char* home) {
    std::string base;
    if (absolute(xdgCacheHome))
        base = withSlash(xdgCacheHome);
    else if (absolute(home))
        base = withSlash(home) + ".cache/";
    else
        return {};
    return base + "QuendarixReader/tiles/";
}

std::string tileCacheFolder() {
    return tileCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

bool isTileTemplate(std::string_view urlTemplate) {
    if (!urlTemplate.starts_with("http://") && !urlTemplate.starts_with("https://")) return false;
    if (hostOf(urlTemplate).empty()) return false;
    for (const std::string_view placeholder : kPlaceholders)
        if (countOf(urlTemplate, placeholder) != 1) return false;
    return true;
}

std::optional<std::string> tileUrl(std::string_view urlTemplate, TileId tile) {
    if (!isTileTemplate(urlTemplate)) return std::nullopt;
    std::string url(urlTemplate);
    const int numbers[] = {tile.zoom, tile.x, tile.y};
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = url.find(kPlaceholders[i]);
        url.replace(at, kPlaceholders[i].size(), std::to_string(numbers[i]));
    }
    return url;
}

std::string sourceFolderName(std::string_view urlTemplate) {
    std::string name;
    for (const char c : hostOf(urlTemplate))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') name += c;
    // FNV-1a: stable across builds and machines, unlike std::hash.
    std::uint32_t hash = 2166136261u;
    for (const char c : urlTemplate) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
    return (name.empty() ? std::string("tiles") : name) + '-' + hex;
}

std::string tileFilePath(const std::string& cacheFolder, std::string_view urlTemplate,
                         TileId tile) {
    return cacheFolder + sourceFolderName(urlTemplate) + '/' + std::to_string(tile.zoom) + '/' +
           std::to_string(tile.x) + '/' + std::to_string(tile.y) + '.' + extensionOf(urlTemplate);
}

bool isFresh(std::chrono::system_clock::time_point written,
             std::chrono::system_clock::time_point now) {
    // A minute of leeway for a file system whose clock runs a little ahead.
    return written <= now + std::chrono::minutes(1) && now - written < kTileMaxAge;
}

}  // namespace qr::map
