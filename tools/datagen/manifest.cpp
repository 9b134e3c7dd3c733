// Reading data/manifest.csv: a header line naming the columns, then one row
// per data file.
#include "tools/datagen/datagen.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <map>

namespace datagen {

namespace {

// Splits one line on commas; a field may be double-quoted, with "" standing
// for a quote inside it.
bool splitCsvLine(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    std::size_t i = 0;
    // Each pass reads one field, so an empty line would still give one empty field and a comma at
    // the end adds an empty last one: "a," yields "a" and "".
    while (true) {
        field.clear();
        // A quote opens a quoted field only as its first character; further in, as in 5"x, it is
        // kept as ordinary text.
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size())
                    return false; // unterminated quote
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // After the closing quote only a comma or the end of the line may follow, so "ab"c
            // fails.
            if (i < line.size() && line[i] != ',')
                return false;
        } else {
            while (i < line.size() && line[i] != ',')
                field += line[i++];
        }
        fields.push_back(field);
        if (i >= line.size())
            return true;
        ++i; // the comma
    }
}

// Accepts whole numbers from 0 to 100000. Empty text succeeds and leaves value untouched, so a
// blank cell keeps whatever the row already held.
bool parseInt(const std::string& text, int& value)
{
    if (text.empty())
        return true;
    // strtol sets errno on overflow but never resets it, so a leftover error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // A nonzero *end means something was left unread: "12px" stops at p and fails. The range is
    // tested while v is still a long, so the cast to int cannot lose anything.
    if (errno != 0 || *end != '\0' || v < 0 || v > 100000)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseDouble(const std::string& text, double& value)
{
    if (text.empty())
        return true;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The range test is written as a negation because strtod also reads "nan", for which both
    // comparisons are false; "inf" fails the upper bound.
    if (errno != 0 || *end != '\0' || !(v >= -1e9 && v <= 1e9))
        return false;
    value = v;
    return true;
}

} // namespace

// Splits on | and keeps empty items: "a||b" gives three and "a|" gives two, but an empty field
// gives no items at all.
std::vector<std::string> splitList(const std::string& field)
{
    std::vector<std::string> items;
    if (field.empty())
        return items;
    std::string item;
    for (char ch : field) {
        if (ch == '|') {
            items.push_back(item);
            item.clear();
        } else {
            item += ch;
        }
    }
    items.push_back(item);
    return items;
}

std::string diskPath(const std::string& gamePath)
{
    std::string path = gamePath;
    for (char& ch : path)
        if (ch == '\\')
            ch = '/';
    return path;
}

// Appends to rows without clearing it and stops at the first bad line, so after a failure rows
// still holds the rows accepted before it.
bool parseManifest(std::istream& in, std::vector<ManifestRow>& rows, std::string& error)
{
    std::vector<std::string> header;
    std::vector<std::string> fields;
    std::string line;
    // Counts blank and comment lines too, so the number in an error matches what an editor shows.
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline removes only the \n, and readManifest opens the file in binary, so a file with
        // \r\n endings would otherwise carry \r into the last column.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!splitCsvLine(line, fields)) {
            error = "line " + std::to_string(lineNo) + ": unterminated or misplaced quote";
            return false;
        }
        // An empty header means none has been read yet; a successful split always gives at least
        // one field, so this branch runs once.
        if (header.empty()) {
            header = fields;
            bool hasPath = false, hasKind = false;
            for (const auto& name : header) {
                hasPath = hasPath || name == "path";
                hasKind = hasKind || name == "kind";
            }
            if (!hasPath || !hasKind) {
                error = "line " + std::to_string(lineNo) + ": the header needs the columns path and kind";
                return false;
            }
            continue;
        }
        // A short row is fine, as its missing columns keep their defaults. A longer one would
        // index past the end of header below.
        if (fields.size() > header.size()) {
            error = "line " + std::to_string(lineNo) + ": more fields than header columns";
            return false;
        }
        ManifestRow row;
        row.line = lineNo;
        bool ok = true;
        // Matches cells to members by column name, so column order is free and an unknown column
        // is ignored. The loop ends at the first bad number, which keeps its message from being
        // overwritten.
        for (std::size_t c = 0; c < fields.size() && ok; ++c) {
            const std::string& name = header[c];
            const std::string& v = fields[c];
            if (name == "path") row.path = v;
            else if (name == "kind") row.kind = v;
            else if (name == "width") ok = parseInt(v, row.width);
            else if (name == "height") ok = parseInt(v, row.height);
            else if (name == "cols") ok = parseInt(v, row.cols);
            else if (name == "rows") ok = parseInt(v, row.rows);
            else if (name == "ustep") ok = parseDouble(v, row.ustep);
            else if (name == "vstep") ok = parseDouble(v, row.vstep);
            else if (name == "style") row.style = v;
            else if (name == "colour") row.colour = v;
            else if (name == "text") row.text = v;
            else if (name == "param") ok = parseDouble(v, row.param);
            else if (name == "seconds") ok = parseDouble(v, row.seconds);
            else if (name == "loop") ok = parseDouble(v, row.loop);
            else if (name == "source") row.source = v;
            else if (name == "status") row.status = v;
            if (!ok)
                error = "line " + std::to_string(lineNo) + ": bad number in column " + name + ": " + v;
        }
        if (!ok)
            return false;
        if (row.path.rfind("GAMEDATA\\", 0) != 0 || row.path.find('/') != std::string::npos
            || row.path.find("..") != std::string::npos || row.path.back() == '\\') {
            error = "line " + std::to_string(lineNo) + ": a path must start with GAMEDATA\\ and use backslashes: " + row.path;
            return false;
        }
        if (row.cols < 1 || row.rows < 1) {
            error = "line " + std::to_string(lineNo) + ": cols and rows must be at least 1";
            return false;
        }
        static const char* const kinds[] = {"image", "wav", "ogg", "obj", "mtl", "hlsl", "csv"};
        bool known = false;
        for (const char* k : kinds)
            known = known || row.kind == k;
        if (!known) {
            error = "line " + std::to_string(lineNo) + ": unknown kind " + row.kind;
            return false;
        }
        if (row.kind == "image" && (row.width < 1 || row.height < 1 || row.width > 4096 || row.height > 4096)) {
            error = "line " + std::to_string(lineNo) + ": an image needs a width and height from 1 to 4096";
            return false;
        }
        if ((row.kind == "wav" || row.kind == "ogg") && !(row.seconds > 0.0 && row.seconds <= 600.0)) {
            error = "line " + std::to_string(lineNo) + ": a sound needs a length from 0 to 600 seconds";
            return false;
        }
        // Relies on the length check above. With seconds at 30, a loop of 0 or 29.5 passes and 30
        // fails.
        if (row.kind == "ogg" && !(row.loop >= 0.0 && row.loop < row.seconds)) {
            error = "line " + std::to_string(lineNo) + ": the loop point must lie inside the music";
            return false;
        }
        rows.push_back(row);
    }
    // Reached with no header when the input is empty or holds only blank and comment lines; a
    // header without rows is accepted.
    if (header.empty()) {
        error = "the manifest has no header";
        return false;
    }
    return true;
}

bool readManifest(const std::string& file, std::vector<ManifestRow>& rows, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file;
        return false;
    }
    return parseManifest(in, rows, error);
}

} // namespace datagen
