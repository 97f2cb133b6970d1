// What the seller is told of the earlier page: the question asked before anything is replaced,
// its notes of what stays behind with a count and an example each, why keeping cannot be offered,
// and the report after the page is written. Every number in them is one the seller can check.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/earlier/kept_copy.h"
#include "pricelist/earlier/plan.h"
#include "pricelist/earlier/replacing.h"
#include "pricelist/platform.h"
#include "pricelist/text.h"

namespace pricelist {

// Characters as the seller reads them, in GBK: one GBK lacks as the codec writes it.
Text shown(std::u16string_view text, TextCodec& codec);

// Why rows could not be matched: cells merged, pictures elsewhere, a picture shown twice; empty
// when none was so.
Text rowsWhyNot(const EarlierRows& e, TextCodec& codec);
// What of the earlier page the new one will not hold, each said with a count and an example.
std::vector<Text> leftBehind(const Plan& p, TextCodec& codec);

// Why keeping is not offered.
Text unreadableCharset(std::string_view name);
Text changedTemplates();
Text noPictureRows();
Text nothingMatched(const EarlierRows& e, TextCodec& codec);

// What the build found, as the question opens.
Text foundPage(const EarlierPage& page, const Plan& p);
// Keep (Yes), a fresh page (No) or leave it (Cancel); with the notes of what stays behind.
Text threeWayQuestion(const Text& found, const Plan& p);
// A fresh page (OK) or leave it (Cancel), when keeping cannot be offered.
Text twoWayQuestion(const Text& found, const Plan& p);

// The page empty now that held content when it was read, and still empty after a pause: a fresh
// page (OK) or leave it (Cancel).
Text emptiedQuestion(const EarlierPage& page);

// Why the copy could not be made, and that nothing was replaced.
Text copyFailure(Platform& platform, const Text& folderField, const EarlierPage& page, const KeptCopy& kept);
// After the completion message: where the copy is, and what was kept.
Text copyReport(const Text& path, bool already);
Text keptReport(const Plan& p);
// The copy the build was about to name gone, and no other made in its place.
Text copyGone(const Text& path);
// What the replace took off the page's name (a save after the last check, or the empty page
// another program may be saving into) and where it is now: `kept`, or still at `displaced`.
Text displacedReport(bool emptyPage, const std::optional<Text>& kept, const Text& displaced);

}  // namespace pricelist
