// What the page engine lets a page do beyond showing itself: where each address a page asks for goes, by how it
// was asked for, and how many addresses one asking hands to the desktop.
#include "screens/browser/engine/PageRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessary::PageRules;
using Verdict = PageRules::Verdict;

namespace
{
// One address, asked for in two ways. Both verdicts are for rules that have noted one user input
// and have not yet handed anything to the desktop; byUser is whether the asking is said to come
// from a gesture.
struct Request
{
    const char* address;
    bool byUser;
    Verdict navigation;
    Verdict newWindow;
};

/** One thing that happens on the page, and what the rules answer when they answer. */
struct Step
{
    enum Kind
    {
        userInput,         // a press of a mouse button or a key on the page
        application,       // the application asks for the address
        clickNavigation,   // a navigation that WebKit says a user's gesture led to
        scriptNavigation,  // a navigation without one
        redirect,          // the navigation decided before goes on to the address
        clickWindow,       // a new window that a user's gesture led to
        scriptWindow,      // a new window without one
        unshowableAnswer,  // a response or download that the page cannot show
        showableAnswer     // a response that the page shows
    };

    Kind kind;
    // Stays empty for userInput, which concerns no address.
    std::string address;
    // The kinds that only tell the rules something get follow from take(), so a story can leave
    // the verdict out for them and for navigations that simply go on.
    Verdict expected = Verdict::follow;
};

// The steps run in order on one PageRules object, so each verdict depends on the steps before it.
struct Story
{
    const char* name;
    std::vector<Step> steps;
};

// Turns a step into the matching call on the rules. The three noting kinds return nothing of their
// own and leave the switch for the follow at the end, which equals the default of Step::expected.
Verdict take (PageRules& rules, const Step& step)
{
    switch (step.kind)
    {
        case Step::userInput: rules.noteUserInput(); break;
        case Step::application: rules.noteApplicationRequest (step.address); break;
        case Step::clickNavigation: return rules.forNavigation (step.address, true, false);
        case Step::scriptNavigation: return rules.forNavigation (step.address, false, false);
        // A redirect is passed on without a gesture, even after a click. The rules have to
        // remember from the navigation before it whether the user asked, which is why the stories
        // always put that navigation first.
        case Step::redirect: return rules.forNavigation (step.address, false, true);
        case Step::clickWindow: return rules.forNewWindow (step.address, true);
        case Step::scriptWindow: return rules.forNewWindow (step.address, false);
        case Step::unshowableAnswer: return rules.forUnshowable (step.address);
        case Step::showableAnswer: rules.noteShowable (step.address); break;
    }

    return Verdict::follow;
}

// The three web addresses share one host, so the rules can only tell them apart by the whole
// address. The mail address differs in that even a plain navigation to it goes to the desktop.
const std::string page = "https://example.test/offer";
const std::string report = "https://example.test/report.txt";
const std::string other = "https://example.test/other";
const std::string mail = "mailto:offers@example.test";
} // namespace

TEST (PageRules, ANavigationOrNewWindowGoesWhereItsAddressAndItsClickAllow)
{
    // The scheme is compared without regard to case, and more than the scheme has to be right:
    // "mailto:" needs something behind it, "https:" needs the slashes and a host, and a leading
    // blank or dash spoils the address. The about, data and blob addresses may be followed inside
    // the page but never open a window.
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
        // A click on the page, as a user's gesture comes with one.
        PageRules navigating, opening;
        // Two objects, because one input allows one handing over: a clicked mail address would use
        // it up as a navigation and be refused as a new window. Both note the input even when
        // byUser is false, so the refusals in those rows come from the missing gesture alone.
        navigating.noteUserInput();
        opening.noteUserInput();
        EXPECT_EQ (navigating.forNavigation (r.address, r.byUser, false), r.navigation) << r.address << (r.byUser ? " clicked" : "");
        EXPECT_EQ (opening.forNewWindow (r.address, r.byUser), r.newWindow) << r.address << (r.byUser ? " clicked" : "");
    }
}

// One press allows one handing over, and a second press before it is used adds nothing. In the
// first story the press lets the window for page go outside, and the windows for other and mail
// after it are refused.
TEST (PageRules, OneAskingHandsAtMostOneAddressToTheDesktop)
{
    using S = Step;
    const auto openOutside = Verdict::openOutside;
    const auto refuse = Verdict::refuse;
    // A clicked navigation carries the user's asking along until its answer comes. Repeating the
    // same address keeps it, a redirect moves it to the new address, and a navigation elsewhere or
    // an answer that is shown ends it. What is refused for its address alone does not use it up. A
    // request by the application counts for the next navigation only, and lets an attachment out
    // but neither a window nor a mail address.
    const Story stories[] = {
        { "ManyWindowsOnOneClick", { { S::userInput, {} }, { S::clickWindow, page, openOutside }, { S::clickWindow, other, refuse },
                                     { S::clickWindow, mail, refuse } } },
        { "ManyMailAddressesOnOneClick", { { S::userInput, {} }, { S::clickNavigation, mail, openOutside },
                                           { S::clickNavigation, mail, refuse }, { S::clickWindow, mail, refuse } } },
        { "EachClickIsOneAsking", { { S::userInput, {} }, { S::clickWindow, page, openOutside }, { S::userInput, {} },
                                    { S::userInput, {} }, { S::clickWindow, other, openOutside }, { S::clickWindow, page, refuse } } },
        { "AGestureWithoutAPressOnThePage", { { S::clickWindow, page, refuse }, { S::clickNavigation, mail, refuse },
                                              { S::clickNavigation, report }, { S::unshowableAnswer, report, refuse } } },
        { "AWindowOrAMailAddressWithoutAGesture", { { S::userInput, {} }, { S::scriptWindow, page, refuse },
                                                    { S::scriptNavigation, mail, refuse }, { S::clickWindow, page, openOutside } } },
        { "WhatIsRefusedAnywayUsesNoAsking", { { S::userInput, {} }, { S::clickWindow, "file:///etc/passwd", refuse },
                                               { S::clickNavigation, "tessary-test:run", refuse },
                                               { S::clickNavigation, "about:blank" }, { S::clickWindow, page, openOutside } } },
        { "AClickedAttachmentThenTheScriptRepeatingIt", { { S::userInput, {} }, { S::clickNavigation, report },
                                                          { S::unshowableAnswer, report, openOutside },
                                                          { S::scriptNavigation, report }, { S::unshowableAnswer, report, refuse },
                                                          { S::clickNavigation, report }, { S::unshowableAnswer, report, refuse } } },
        { "ARepeatBeforeTheAnswerKeepsTheClicksAsking", { { S::userInput, {} }, { S::clickNavigation, report },
                                                          { S::scriptNavigation, report }, { S::scriptNavigation, report },
                                                          { S::unshowableAnswer, report, openOutside },
                                                          { S::unshowableAnswer, report, refuse } } },
        { "AnotherNavigationEndsTheAskedOne", { { S::userInput, {} }, { S::clickNavigation, report }, { S::scriptNavigation, other },
                                                { S::unshowableAnswer, report, refuse }, { S::unshowableAnswer, other, refuse } } },
        { "AShownAnswerUsesTheAsking", { { S::userInput, {} }, { S::clickNavigation, report }, { S::showableAnswer, report },
                                         { S::scriptNavigation, report }, { S::unshowableAnswer, report, refuse },
                                         { S::clickWindow, page, refuse } } },
        { "AnAnswerNobodyAskedFor", { { S::scriptNavigation, report }, { S::unshowableAnswer, report, refuse },
                                      { S::userInput, {} }, { S::unshowableAnswer, report, refuse } } },
        { "AClickRedirectedToAnAttachment", { { S::userInput, {} }, { S::clickNavigation, page }, { S::redirect, report },
                                              { S::unshowableAnswer, page, refuse }, { S::unshowableAnswer, report, openOutside } } },
        { "AClickRedirectedToAMailAddress", { { S::userInput, {} }, { S::clickNavigation, page }, { S::redirect, mail, openOutside },
                                              { S::redirect, mail, refuse } } },
        { "ARedirectWithoutAClick", { { S::scriptNavigation, page }, { S::redirect, mail, refuse }, { S::redirect, report },
                                      { S::unshowableAnswer, report, refuse } } },
        { "TheApplicationsAddressThenTheScriptRepeatingIt", { { S::application, page }, { S::scriptNavigation, page },
                                                              { S::showableAnswer, page }, { S::scriptNavigation, page },
                                                              { S::unshowableAnswer, page, refuse } } },
        { "TheApplicationsAddressAnsweredAsAnAttachment", { { S::application, report }, { S::scriptNavigation, report },
                                                            { S::unshowableAnswer, report, openOutside },
                                                            { S::scriptNavigation, report }, { S::unshowableAnswer, report, refuse } } },
        { "TheApplicationsRequestIsTheNextNavigationOnly", { { S::application, report }, { S::scriptNavigation, other },
                                                             { S::scriptNavigation, report }, { S::unshowableAnswer, report, refuse } } },
        { "TheApplicationsRequestIsNoClick", { { S::application, page }, { S::clickWindow, other, refuse },
                                               { S::scriptNavigation, page }, { S::clickNavigation, mail, refuse } } },
    };

    for (const auto& story : stories)
    {
        // New for each story, so that an asking left unused by one cannot let something through in
        // the next.
        PageRules rules;
        // take() changes the rules, which is fine inside the macro because GoogleTest evaluates
        // each argument once. A wrong verdict does not stop the story, and later steps may then
        // fail as a result, so read the first failure; steps are counted from 1.
        for (std::size_t i = 0; i < story.steps.size(); ++i)
            EXPECT_EQ (take (rules, story.steps[i]), story.steps[i].expected) << story.name << ", step " << i + 1;
    }
}
