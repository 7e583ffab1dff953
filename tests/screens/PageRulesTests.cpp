// What the page engine lets a page do beyond showing itself: where each address a page asks for goes, by how it
// was asked for.
#include "screens/browser/engine/PageRules.h"

#include <gtest/gtest.h>

#include <string>

using tessary::PageRules;
using Verdict = PageRules::Verdict;

namespace
{
struct Request
{
    const char* address;
    bool byUser;
    Verdict navigation;
    Verdict newWindow;
};
} // namespace

TEST (PageRules, ANavigationOrNewWindowGoesWhereItsAddressAndItsClickAllow)
{
    const Request requests[] = {
        { "https://example.test/offer", true, Verdict::follow, Verdict::openOutside },
        { "https://example.test/offer", false, Verdict::follow, Verdict::refuse },
        { "HTTP://EXAMPLE.TEST/", true, Verdict::follow, Verdict::openOutside },
        { "about:blank", false, Verdict::follow, Verdict::refuse },
        { "about:srcdoc", true, Verdict::follow, Verdict::refuse },
        { "data:text/html,<p>x</p>", false, Verdict::follow, Verdict::refuse },
        { "blob:https://example.test/1f2e", false, Verdict::follow, Verdict::refuse },
        { "mailto:offers@example.test?subject=Offer", true, Verdict::openOutside, Verdict::openOutside },
        { "MailTo:offers@example.test", true, Verdict::openOutside, Verdict::openOutside },
        { "mailto:offers@example.test", false, Verdict::refuse, Verdict::refuse },
        { "mailto:", true, Verdict::refuse, Verdict::refuse },
        { "file:///etc/passwd", true, Verdict::refuse, Verdict::refuse },
        { "tessary-test:run", true, Verdict::refuse, Verdict::refuse },
        { "tel:+15550100", true, Verdict::refuse, Verdict::refuse },
        { "javascript:alert(1)", true, Verdict::refuse, Verdict::refuse },
        { "https:", true, Verdict::refuse, Verdict::refuse },
        { "https:example.test", true, Verdict::refuse, Verdict::refuse },
        { "https://", true, Verdict::refuse, Verdict::refuse },
        { "-https://example.test", true, Verdict::refuse, Verdict::refuse },
        { " https://example.test", true, Verdict::refuse, Verdict::refuse },
        { "", true, Verdict::refuse, Verdict::refuse },
    };

    for (const auto& r : requests)
    {
        EXPECT_EQ (PageRules::forNavigation (r.address, r.byUser), r.navigation) << r.address << (r.byUser ? " clicked" : "");
        EXPECT_EQ (PageRules::forNewWindow (r.address, r.byUser), r.newWindow) << r.address << (r.byUser ? " clicked" : "");
    }
}

TEST (PageRules, WhatThePageCannotShowGoesOutsideOnlyForTheUsersLatestRequestsOfThePageItself)
{
    PageRules rules;
    const std::string asked = "https://example.test/archive.zip";
    EXPECT_EQ (rules.forUnshowable (asked, true), Verdict::refuse) << "not asked for";

    rules.noteUserRequest (asked);
    rules.noteUserRequest ("file:///tmp/archive.zip");
    EXPECT_EQ (rules.forUnshowable (asked, true), Verdict::openOutside);
    EXPECT_EQ (rules.forUnshowable (asked, false), Verdict::refuse) << "for a frame";
    EXPECT_EQ (rules.forUnshowable ("https://example.test/other.zip", true), Verdict::refuse);
    EXPECT_EQ (rules.forUnshowable ("file:///tmp/archive.zip", true), Verdict::refuse) << "no web address";

    // The oldest request is forgotten once enough newer ones came.
    for (std::size_t i = 0; i < PageRules::rememberedRequests - 2; ++i)
        rules.noteUserRequest ("https://example.test/" + std::to_string (i));
    EXPECT_EQ (rules.forUnshowable (asked, true), Verdict::openOutside);
    rules.noteUserRequest ("https://example.test/newest");
    EXPECT_EQ (rules.forUnshowable (asked, true), Verdict::refuse);
}
