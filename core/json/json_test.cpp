/*
 * Pins down the written text, the texts the parser refuses, and how each kind of field is
 * classified. The field test reads one parsed object through several typed readers, so a key that
 * is present for one type is wrongType for another.
 */
#include "core/json/json.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonTest, WritesCompactlyInInsertionOrderWithTextAsIs) {
  Json j;
  j["enabled"] = false;
  j["rates"] = Json::array({2000, 0});
  // A QString is accepted here through the adl_serializer specialisation, which stores it as
  // UTF-8.
  j["name"] = QStringLiteral("Café « Étoile » درهم");
  j["a"] = nullptr;
  EXPECT_EQ(writeJson(j),
            QStringLiteral("{\"enabled\":false,\"rates\":[2000,0],\"name\":\"Café « Étoile » درهم\",\"a\":null}"));
  EXPECT_EQ(writeJsonUtf8(Json("line\nbreak\x01")), "\"line\\nbreak\\u0001\"");
}

TEST(JsonTest, ParseRefusesAnythingButOneValue) {
  EXPECT_TRUE(parseJson(std::string_view("{\"a\":1}")).has_value());
  EXPECT_TRUE(parseJson(QStringLiteral("[1, 2]")).has_value());
  for (const char* bad : {"", "{", "{\"a\":1} x", "nope", "{'a':1}"})
    EXPECT_FALSE(parseJson(std::string_view(bad)).has_value()) << bad;
}

TEST(JsonTest, FieldsTellAbsentFromWrongType) {
  // "big" is 2^64 - 1, a JSON integer above the signed 64-bit maximum, and "f" is a whole number
  // written as a float; jsonInt reports both as wrongType, not absent.
  auto j = *parseJson(
      std::string_view(R"({"b":true,"n":null,"i":7,"big":18446744073709551615,"f":2.0,"s":"x","arr":[1],"neg":-3})"));
  EXPECT_TRUE(jsonBool(j, "b").present());
  EXPECT_TRUE(jsonBool(j, "n").absent());
  EXPECT_TRUE(jsonBool(j, "missing").absent());
  EXPECT_TRUE(jsonBool(j, "s").wrongType());
  EXPECT_EQ(jsonInt(j, "i").value, 7);
  EXPECT_EQ(jsonInt(j, "neg").value, -3);
  EXPECT_TRUE(jsonInt(j, "big").wrongType());
  EXPECT_TRUE(jsonInt(j, "f").wrongType());
  EXPECT_TRUE(jsonInt(j, "b").wrongType());
  EXPECT_EQ(jsonString(j, "s").value, QStringLiteral("x"));
  EXPECT_TRUE(jsonArray(j, "arr").present());
  EXPECT_TRUE(jsonArray(j, "s").wrongType());
  EXPECT_TRUE(jsonInt(Json::array(), "i").absent());
}

}  // namespace
