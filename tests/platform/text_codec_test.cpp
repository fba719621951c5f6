/*
 * Tests the single-byte text codec, which maps each byte to one UTF-16 character and back. Bytes
 * outside 0x80 to 0x9F keep their Latin-1 value, and that range maps to code page characters. When
 * encoding, each character without a byte becomes one question mark, and a surrogate pair counts
 * as one character.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace quintor {
namespace {

TEST(TextCodec, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string text = BytesToUnicode(all);
  // Each byte becomes one UTF-16 unit, so the text is exactly as long as the input.
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(UnicodeToBytes(text), all);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    EXPECT_EQ(static_cast<unsigned char>(ByteOfUnicode(ByteToUnicode(byte))), byte) << "byte " << b;
  }
}

TEST(TextCodec, BytesKeepTheirLatinOneValueOutsideTheHighControls) {
  for (int b : {0x00, 0x0A, 0x41, 0x7F, 0xA0, 0xE9, 0xFF}) {
    EXPECT_EQ(ByteToUnicode(static_cast<unsigned char>(b)), static_cast<char16_t>(b)) << "byte " << b;
  }
}

TEST(TextCodec, HighControlRangeMapsToTheCodePageCharacters) {
  struct Case {
    unsigned char Byte;
    char16_t Char;
  };
  // Bytes the code page leaves undefined map to the C1 control of the same value, so they still
  // round trip.
  const Case cases[] = {
      {0x80, 0x20AC},  // euro sign
      {0x81, 0x0081},  // undefined: kept as the C1 control
      {0x82, 0x201A}, {0x83, 0x0192}, {0x85, 0x2026}, {0x88, 0x02C6}, {0x8A, 0x0160},
      {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x91, 0x2018}, {0x93, 0x201C}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC},
      {0x99, 0x2122},  // trade mark sign
      {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ByteToUnicode(c.Byte), c.Char) << "byte " << int{c.Byte};
    EXPECT_EQ(static_cast<unsigned char>(ByteOfUnicode(c.Char)), c.Byte) << "char " << int{c.Char};
  }
}

TEST(TextCodec, CharactersWithoutAByteBecomeOneQuestionMarkEach) {
  struct Case {
    std::u16string Text;
    std::string Bytes;
  };
  // Each character without a byte becomes a single ?, whether it is one unit, a surrogate pair or
  // a lone surrogate.
  const Case cases[] = {
      {u"\u0100", "?"},
      {u"a\u4E2Db", "a?b"},
      {u"\U0001F600", "?"},                // a surrogate pair is one character
      {u"x\U0001F600\U0001F600y", "x??y"},
      {std::u16string(1, char16_t{0xD800}) + u"z", "?z"},  // a lone high surrogate
      {u"z" + std::u16string(1, char16_t{0xDC00}), "z?"},  // a lone low surrogate
      {u"\u00E9\u20AC\u2122", "\xE9\x80\x99"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeToBytes(c.Text), c.Bytes);
  // ByteOfUnicode takes full code points, so a character above U+FFFF can be tested directly.
  EXPECT_EQ(ByteOfUnicode(U'\U0001F600'), '?');
  EXPECT_EQ(ByteOfUnicode(U'\u4E2D'), '?');
  // A character whose low byte is a defined byte must not pass for it.
  EXPECT_EQ(ByteOfUnicode(U'\u0141'), '?');
  // Byte 0x80 decodes to the euro sign, not to U+0080, so U+0080 has no byte of its own.
  EXPECT_EQ(ByteOfUnicode(U'\u0080'), '?');
}

}  // namespace
}  // namespace quintor
