/*
 * Cuts CSV text into lines, takes the first as the column names and pairs each later line's fields
 * with them by position. Lines are cut before quotes are read, so a quoted field must not hold a
 * line break.
 */
#pragma once
// A session's CSV log read back as rows of column name -> field.
#include <map>
#include <sstream>
#include <string>
#include <vector>

// A CSV line's fields, quotes undone.
inline std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
        else if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

inline std::vector<std::map<std::string, std::string>> LogRows(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = CsvFields(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        std::map<std::string, std::string> row;
        const std::vector<std::string> fields = CsvFields(line);
        // Surplus fields are dropped, and a short line leaves its last columns out of the map.
        for (size_t i = 0; i < fields.size() && i < names.size(); ++i) row[names[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}
