/*
 * Takes the column names from the first line and splits at every comma, quoted or not, so the logs
 * given to it must have no comma inside a field.
 */
#pragma once
// A session's CSV log read back as rows of column name -> field.
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::map<std::string, std::string>> LogRows(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    std::stringstream header(line);
    for (std::string name; std::getline(header, name, ',');) names.push_back(name);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        std::map<std::string, std::string> row;
        // The added comma keeps an empty last field, which getline would otherwise drop.
        std::stringstream fields(line + ",");
        size_t i = 0;
        for (std::string field; std::getline(fields, field, ',') && i < names.size(); ++i) row[names[i]] = field;
        rows.push_back(row);
    }
    return rows;
}
