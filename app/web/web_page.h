#pragma once
// The web view's page: the HTML, its script and its style, served as they are.
//
// The script opens the WebSocket, shows each picture it is sent (window.qmv counts them, for
// tests), says when the last one came and reconnects when the panel was away. Where operating is
// allowed, a click on the picture is a press at that page pixel, sent with the token the user
// typed (kept in the page alone).

#include <QByteArray>

namespace qmv::panel {

// The HTML; `operate` tells the script whether presses are taken.
QByteArray webPageHtml(bool operate);
QByteArray webPageScript();
QByteArray webPageStyle();

}  // namespace qmv::panel
