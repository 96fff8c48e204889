#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace benchsupport {

// A gallery query's answer as the server sends it: `count` "Data" objects, each with its ids, dates,
// ACL, image file, order number (`orderOf(i)` for the i-th) and ad fields (every 50th is an ad).
template <typename OrderOf> std::string galleryQueryResponse(int count, OrderOf orderOf)
{
    nlohmann::json results = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        std::string id = "obj" + std::to_string(100000 + i);
        nlohmann::json object{
            {"objectId", id},
            {"createdAt", "2024-03-01T12:00:05.250Z"},
            {"updatedAt", "2024-03-02T08:30:00.000Z"},
            {"ACL", {{"*", {{"read", true}}}}},
            {"image",
             {{"type", "file"},
              {"name", id + ".jpg"},
              {"url", "http://127.0.0.1:1337/1/files/" + id + ".jpg"}}},
            {"order", orderOf(i)},
            {"isAd", i % 50 == 0},
        };
        if (i % 50 == 0) {
            object["adLink"] = "https://apps.example.com/app/id" + std::to_string(i);
        }
        results.push_back(std::move(object));
    }
    return nlohmann::json{{"results", std::move(results)}}.dump();
}

} // namespace benchsupport
