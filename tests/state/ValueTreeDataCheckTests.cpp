/*
 * Exercises canReadValueTreeData, the check that decides whether a block of bytes may be handed to
 * the framework's tree reader, and UserDataFile::readPlaintext, which returns an invalid tree for
 * refused data. Input comes from two sources: bytesOf serialises real trees, while text,
 * compressed and operator+ assemble malformed data by hand. Both end as Bytes and go through
 * canRead, and several tests also send them through readPlaintext to compare the two outcomes. The
 * tests share no mutable state and can run in any order.
 */
#include "state/AppKeys.h"
#include "state/UserDataFile.h"
#include "state/ValueTreeDataCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace tessary;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The bytes are copied out because the stream's buffer dies with the stream on return.
Bytes bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return { data, data + out.getDataSize() };
}

/** A tree with every kind of value the framework writes, and a child. */
juce::ValueTree makeRichTree()
{
    juce::ValueTree root ("root");
    root.setProperty ("int", -5, nullptr);
    // The cast binds before the shift, so the shift is done in 64 bits. The result does not fit in
    // 32 bits and must be written as an int64.
    root.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("double", 0.125, nullptr);
    root.setProperty ("true", true, nullptr);
    root.setProperty ("text", juce::String::fromUTF8 ("Ohr \xC3\xA9 \xF0\x9F\x98\x80"), nullptr);
    // A name from a service reply whose JSON escapes a surrogate pair: the framework keeps its halves apart.
    root.setProperty ("from JSON", juce::JSON::parse ("{\"name\": \"Ohr \\ud83d\\ude00\"}")["name"], nullptr);
    root.setProperty ("void", juce::var(), nullptr);
    root.setProperty ("undefined", juce::var::undefined(), nullptr);
    // The inner array makes the reader recurse inside a value, not only through child trees.
    root.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.5 } }, nullptr);
    // The explicit length keeps all three bytes; taken as a C string, this data would end at its
    // leading zero.
    root.setProperty ("binary", juce::MemoryBlock ("\0\1\2", 3), nullptr);
    root.appendChild (juce::ValueTree ("child").setProperty ("a", 1, nullptr), nullptr);
    return root;
}

/** The framework's compressed int, as its writer lays it out. */
Bytes compressed (std::uint32_t value, bool negative = false)
{
    // The first byte holds the number of value bytes that follow, with the top bit as the sign.
    // The loop appends the value low byte first and raises that count each time: 300 (0x12C)
    // becomes 2, 0x2C, 0x01. Zero adds nothing and stays a single 0 byte.
    Bytes out { negative ? std::uint8_t { 0x80 } : std::uint8_t { 0 } };
    for (; value > 0; value >>= 8)
    {
        out.push_back (static_cast<std::uint8_t> (value));
        ++out.front();
    }
    return out;
}

// The left operand is taken by value, so pieces can be chained while a shared one such as root
// stays unchanged for the next case.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Names and types are stored as UTF-8 closed by a zero byte, so an empty text is that single zero.
Bytes text (const std::string& s)
{
    Bytes out (s.begin(), s.end());
    out.push_back (0);
    return out;
}

bool canRead (const Bytes& bytes) { return canReadValueTreeData (bytes.data(), bytes.size()); }

TEST (ValueTreeDataCheck, AcceptsWhatTheFrameworkWritesAndTrailingBytes)
{
    const auto tree = makeRichTree();
    const auto bytes = bytesOf (tree);
    EXPECT_TRUE (canRead (bytes));
    // Bytes after the end of the root tree do not count against the data.
    EXPECT_TRUE (canRead (bytes + Bytes { 0xFF, 0x00, 0x13 }));

    // Read back whole, but for the halves of the pair, which come back as the one character they encode.
    auto expected = tree.createCopy();
    expected.setProperty ("from JSON", juce::String::fromUTF8 ("Ohr \xF0\x9F\x98\x80"), nullptr);
    const auto read = UserDataFile::readPlaintext (juce::MemoryBlock (bytes.data(), bytes.size()));
    // isEquivalentTo compares types, properties and children in depth; operator== would only ask
    // whether both handles share one node.
    EXPECT_TRUE (read.isEquivalentTo (expected));
}

// Cuts the rich tree at every length from 0 to one byte short, so a cut falls inside each kind of
// value, name and count. The full length is left out because it must be accepted.
TEST (ValueTreeDataCheck, EveryTruncationIsRefused)
{
    const auto bytes = bytesOf (makeRichTree());
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE (canRead (Bytes (bytes.begin(), bytes.begin() + (std::ptrdiff_t) length))) << length;
}

struct RefusedCase
{
    // Printed when an expectation fails, to tell which row of the table it was.
    const char* name;
    Bytes bytes;
};

TEST (ValueTreeDataCheck, RefusesCountsAndSizesTheDataCannotHold)
{
    const auto root = text ("root");
    // A child count of zero. It completes the tree, so that a row ending with it is refused for
    // the fault it names and not for a missing count.
    const Bytes noChildren { 0 };
    // Rows follow the layout type, property count, properties, child count. A value's size
    // includes its kind byte: an int64 would take 9, so kind 1 (int) with size 9 is a mismatch. In
    // the last row size 10 covers kind 7, an element count of 0 and eight bytes that no element
    // uses. In the most negative count, 0x84 means four bytes and a minus sign, with magnitude
    // 2^31.
    const RefusedCase cases[] {
        { "31 bytes declaring 2^31 - 1 properties, arrays and binaries",
          root + compressed (0x7FFFFFFF) + text ("a") + compressed (0x7FFFFFF0) + Bytes { 7 } + compressed (0x7FFFFFFF)
              + text ("b") + compressed (0x7FFFFFFF) + Bytes { 8 } },
        { "binary of 2 GB", root + compressed (1) + text ("b") + compressed (0x7FFFFFFF) + Bytes { 8 } },
        { "2^31 - 1 children", root + compressed (0) + compressed (0x7FFFFFFF) },
        { "array of 2^31 - 1 elements", root + compressed (1) + text ("a") + compressed (6) + Bytes { 7 }
                                            + compressed (0x7FFFFFFF) },
        { "count above the limit though the data would hold it",
          root + compressed (0) + compressed (maxValueTreeCount + 1) + Bytes (4 * (maxValueTreeCount + 1), 0) },
        { "most negative count", root + Bytes { 0x84, 0, 0, 0, 0x80 } },
        { "negative count", root + compressed (1, true) },
        { "compressed int of five bytes", root + Bytes { 5, 1, 0, 0, 0, 0 } },
        { "type without terminator", Bytes { 'r', 'o', 'o', 't' } },
        { "empty type", Bytes { 0, 0, 0 } },
        { "empty property name", root + compressed (1) + text ("") + compressed (0) + noChildren },
        { "repeated name with empty binaries", root + compressed (2) + text ("b") + compressed (1) + Bytes { 8 }
                                                  + text ("b") + compressed (1) + Bytes { 8 } + noChildren },
        { "overlong UTF-8 in a name", root + compressed (1) + Bytes { 0xC0, 0xAF, 0 } + compressed (0) + noChildren },
        { "truncated UTF-8 in a text value", root + compressed (1) + text ("s") + compressed (5)
                                                 + Bytes { 5, 'a', 0xE2, 0x82, 0 } + noChildren },
        { "int with the size of an int64", root + compressed (1) + text ("i") + compressed (9) + Bytes { 1 }
                                              + Bytes (8, 0) + noChildren },
        { "unknown kind", root + compressed (1) + text ("x") + compressed (1) + Bytes { 42 } + noChildren },
        { "array shorter than its size", root + compressed (1) + text ("a") + compressed (10) + Bytes { 7, 0 }
                                            + Bytes (8, 0) + noChildren },
    };

    // Each row must fail twice: in the check itself and in the reader that loads user data.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (canRead (c.bytes)) << c.name;
        EXPECT_FALSE (UserDataFile::readPlaintext (juce::MemoryBlock (c.bytes.data(), c.bytes.size())).isValid())
            << c.name;
    }
}

// No state holds a number that is not finite, and the framework's conversions of one to an integer or to a text
// are undefined: a tree that holds one anywhere is refused. The largest and the smallest finite numbers are read.
TEST (ValueTreeDataCheck, RefusesNumbersThatAreNotFinite)
{
    // Puts the number in three places: directly in a root property, two arrays deep, and in a
    // property of a child. A check that looked only at the top level would miss the last two.
    const auto treesHolding = [] (double number)
    {
        juce::ValueTree inAChild ("root");
        inAChild.appendChild (juce::ValueTree ("child").setProperty ("n", number, nullptr), nullptr);
        return std::vector<juce::ValueTree> {
            juce::ValueTree ("root").setProperty (AppStateKeys::UILanguage, number, nullptr),
            juce::ValueTree ("root").setProperty ("list", juce::Array<juce::var> { 1, juce::Array<juce::var> { number } }, nullptr),
            inAChild,
        };
    };

    for (const double number : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity() })
        for (const auto& tree : treesHolding (number))
        {
            const auto bytes = bytesOf (tree);
            // The streamed message, XML text included, is evaluated only when the expectation
            // fails.
            EXPECT_FALSE (canRead (bytes)) << number << " in " << tree.toXmlString();
            EXPECT_FALSE (UserDataFile::readPlaintext (juce::MemoryBlock (bytes.data(), bytes.size())).isValid()) << number;
        }

    // denorm_min is the finite value closest to zero, whereas min() would be the smallest normal
    // one. The minus sign covers negative numbers too.
    for (const double number : { std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min() })
        for (const auto& tree : treesHolding (number))
            EXPECT_TRUE (canRead (bytesOf (tree))) << number;
}

TEST (ValueTreeDataCheck, NestingStopsAtTheDepthLimit)
{
    // Builds a chain with depth trees below the root, so the root counts as level 0 and the
    // deepest tree sits at level depth.
    auto nestedTrees = [] (int depth)
    {
        juce::ValueTree root ("t");
        auto tree = root;
        for (int i = 0; i < depth; ++i)
        {
            juce::ValueTree child ("t");
            tree.appendChild (child, nullptr);
            // A ValueTree is a handle to a shared node, so moving on to the child leaves the chain
            // attached to root.
            tree = child;
        }
        return bytesOf (root);
    };
    EXPECT_TRUE (canRead (nestedTrees (maxValueTreeDepth)));
    EXPECT_FALSE (canRead (nestedTrees (maxValueTreeDepth + 1)));

    // Wraps the number 1 in depth arrays. The outermost array is at level 1 and each array puts
    // its element one level deeper, so the number ends at level depth + 1. That is why the limit
    // is met with one array fewer than with trees.
    auto nestedArrays = [] (int depth)
    {
        juce::var value (1);
        for (int i = 0; i < depth; ++i)
            value = juce::Array<juce::var> { value };
        juce::ValueTree root ("root");
        root.setProperty ("a", value, nullptr);
        return bytesOf (root);
    };
    // The property's value sits one level below the tree.
    EXPECT_TRUE (canRead (nestedArrays (maxValueTreeDepth - 1)));
    EXPECT_FALSE (canRead (nestedArrays (maxValueTreeDepth)));
}

// The tree itself is well formed, so canRead has no reason to refuse it; what fails is the JSON
// inside two text properties. Such a text costs only its own property, and the rest of the tree
// still loads.
TEST (ValueTreeDataCheck, JsonTextsThatThePreScanRefusesLoadAsVoid)
{
    juce::ValueTree stored ("root");
    stored.setProperty ("JSON_ProfileArray", "[1234567890123456789]", nullptr);
    // 20000 opening brackets would take a recursive JSON parser 20000 levels deep.
    stored.setProperty ("JSON_messageIDarray", juce::String::repeatedString ("[", 20000), nullptr);
    const auto bytes = bytesOf (stored);

    const auto read = UserDataFile::readPlaintext (juce::MemoryBlock (bytes.data(), bytes.size()));
    // Stops here on failure, since the properties of an invalid tree say nothing. An absent
    // property also reads as void, so hasProperty is needed to show that ProfileArray was loaded.
    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read.hasProperty ("ProfileArray"));
    EXPECT_TRUE (read["ProfileArray"].isVoid());
    EXPECT_TRUE (read["InAppMessagesDismissed"].isVoid());
}
} // namespace
