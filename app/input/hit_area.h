#pragma once
// Where on a painted page the operator can press, and what a press there means. The painter
// records them as it draws, so input and drawing never disagree.

#include <QRect>
#include <string>

#include "platform/forms/element.h"

namespace qmv::panel {

struct HitArea {
  enum class Action {
    Key,
    ScrollUp,
    ScrollDown,
    PageUp,
    PageDown,
    Language,
    FooterKey,
    ArchivePick,  // a row of the archive dialog: it becomes the dialog's selection
    ArchiveUp,
    ArchiveDown,
    ArchiveOk,
    ArchiveCancel,
    Modal,     // the page behind the open dialog, which takes no presses
    Thumb,     // the scroll bar's thumb, dragged along `track` over positions 1..`index`
    MessageOk  // a message box's OK, which the page's widget answers
  };
  QRect rect;
  Action action;
  const forms::Element* element = nullptr;
  int index = 0;          // footer key 1..11; the thumb: the last position
  std::string text = {};  // language, or the dialog's result
  QRect track = {};       // the thumb: the track it travels along
};

}  // namespace qmv::panel
