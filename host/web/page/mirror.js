// The phone's screen in words, for screen readers: every frame brings the
// device's window tree, from which this keeps a visually hidden copy of what
// the screen shows (the title bar, the window in front with its controls,
// an open menu, a message or a reminder, the soft keys) in plain HTML with
// ARIA roles, and says what changed (a new selection, a menu, a question, a
// reminder) in a polite live region. It follows phone.js's "phoneframe"
// event.
"use strict";

(() => {
  const view = document.getElementById("mirror-view");
  const status = document.getElementById("mirror-status");
  let lastSaid = "";
  let lastState = null;

  function element(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (value !== undefined && value !== null) node.setAttribute(name, String(value));
    }
    for (const child of children) {
      if (child !== null && child !== undefined) node.append(child);
    }
    return node;
  }

  function visibleChildren(node) {
    return (node.children || []).filter((child) => child.visible);
  }

  function find(nodes, match) {
    for (const node of nodes) {
      if (match(node)) return node;
      const inner = find(node.children || [], match);
      if (inner) return inner;
    }
    return null;
  }

  // The window in front: the active one, else the topmost visible window
  // that is not the soft-key bar.
  function frontWindow(tree) {
    const shown = (tree.windows || []).filter((w) => w.visible && w.class !== "SoftKeyBar");
    return shown.find((w) => w.active) || shown[0] || null;
  }

  function rowWords(row) {
    return [...row.texts, ...row.pictures].join(", ");
  }

  function selectedRow(list) {
    return (list.rows || []).find((row) => row.selected) || null;
  }

  // How a control reads aloud, in one line: "Title, edit, Gas".
  function describe(node) {
    switch (node.role) {
      case "edit": {
        const mode = node.input_mode ? `, ${node.input_mode}` : "";
        return `${node.label || "Field"}, edit, ${node.text || "blank"}${mode}`;
      }
      case "checkbox":
        return `${node.text}, check box, ${node.checked ? "checked" : "not checked"}`;
      case "datetime":
        // A picture may end in a blank ("MMMM / yyyy "); it is not read.
        return `${node.label || "Date"}, ${(node.value || "").trim()}${node.field ? `, changing the ${node.field}` : ""}`;
      case "list": {
        const row = selectedRow(node);
        if (!row) {
          // With no row selected, the rows on the screen are read (a detail
          // view is such a list): the count alone tells nothing of them.
          const shown = (node.rows || []).map(rowWords).filter(Boolean);
          const count = node.row_count ? `${node.row_count} rows` : "empty";
          return `${node.label || "List"}, ${count}${shown.length ? `: ${shown.join("; ")}` : ""}`;
        }
        return `${rowWords(row)}, ${row.index + 1} of ${node.row_count}`;
      }
      default:
        return node.text || "";
    }
  }

  function renderList(node, id) {
    const rows = node.rows || [];
    const list = element("div", {
      role: "listbox", id, "aria-label": node.label || "List",
      "aria-activedescendant": rows.some((row) => row.selected) ? `${id}-selected` : null,
    });
    for (const row of rows) {
      list.append(element("div", {
        role: "option", id: row.selected ? `${id}-selected` : null,
        "aria-selected": row.selected ? "true" : "false",
        "aria-posinset": row.index + 1, "aria-setsize": node.row_count,
      }, rowWords(row)));
    }
    const parts = [list];
    if (node.row_count === 0) parts.push(element("p", {}, `${node.label || "The list"} is empty.`));
    const row = selectedRow(node);
    if (row) parts.push(element("p", {}, `Selected: ${row.index + 1} of ${node.row_count}`));
    return parts;
  }

  // One control as HTML; `n` makes ids unique.
  function renderControl(node, n) {
    const id = `mirror-${n}`;
    switch (node.role) {
      case "edit": {
        // A read-only field out of the tab order: its value reads as the
        // field's, and the keys stay with the phone.
        const field = element("input", { id, type: "text", "aria-label": node.label || "Field", readonly: "", tabindex: "-1" });
        field.value = node.text;
        return node.input_mode ? [field, element("p", {}, `Input mode: ${node.input_mode}`)] : [field];
      }
      case "checkbox":
        return [element("div", { role: "checkbox", id, "aria-checked": node.checked ? "true" : "false" }, node.text)];
      case "datetime":
        return [element("div", { role: "group", id, "aria-label": node.label || "Date" },
          element("p", {}, node.value),
          node.field ? element("p", {}, `Changing the ${node.field}`) : null)];
      case "list":
        return renderList(node, id);
      case "message":
      case "reminder":
      case "spin":
        return [];
      default:
        return node.text ? [element("p", { id }, node.text)] : [];
    }
  }

  function renderWindow(window) {
    const section = element("section", { "aria-label": window.text || "Screen" });
    let n = 0;
    const walk = (node) => {
      const children = visibleChildren(node);
      // A static text that names a field is read with the field.
      const names = new Set(children.filter((c) => c.label).map((c) => c.label));
      for (const child of children) {
        if (child.role === "label" && names.has(child.text)) continue;
        section.append(...renderControl(child, n++));
        if (!["list", "datetime"].includes(child.role)) walk(child);
      }
    };
    walk(window);
    return section;
  }

  // The menu's items are numbered as the phone numbers them: separators
  // take no number, and only the first nine have one.
  function renderMenu(menu, level, title) {
    const id = `mirror-menu-${level}`;
    let number = 0;
    const list = element("ul", { role: "menu", id, "aria-label": title });
    let highlighted = null;
    menu.items.forEach((item, index) => {
      if (item.separator) {
        list.append(element("li", { role: "separator" }));
        return;
      }
      number += 1;
      const label = number <= 9 ? `${number} ${item.text}` : item.text;
      const hasSub = item.items && item.items.length > 0;
      const itemId = `${id}-${index}`;
      const attributes = {
        role: item.checked ? "menuitemcheckbox" : "menuitem", id: itemId,
        "aria-checked": item.checked ? "true" : null,
        "aria-disabled": item.enabled ? null : "true",
        "aria-haspopup": hasSub ? "menu" : null,
      };
      list.append(element("li", attributes, label));
      if (item.highlighted) {
        highlighted = label;
        list.setAttribute("aria-activedescendant", itemId);
      }
    });
    const parts = [list];
    if (highlighted) parts.push(element("p", {}, `Highlighted: ${highlighted}`));
    return { parts, highlighted };
  }

  function softKeys(tree) {
    const keys = tree.soft_keys || [];
    const name = (index) => (keys[index] && keys[index].label) || "";
    return [name(0), name(1)];
  }

  function answersText(keys) {
    const [left, right] = keys;
    if (left && right) return `${left} (left soft key) or ${right} (right soft key)`;
    return left ? `${left} (left soft key)` : right ? `${right} (right soft key)` : "";
  }

  // A control's value as the screen shows it: what changes while the
  // focus stays on it.
  function valueOf(node) {
    switch (node.role) {
      case "edit": return `${node.text}\u0000${node.input_mode || ""}`;
      case "checkbox": return String(Boolean(node.checked));
      case "datetime": return `${node.value}\u0000${node.field || ""}`;
      case "list": {
        const row = selectedRow(node);
        return row ? `${row.index}:${rowWords(row)}:${node.row_count}` : `none:${node.row_count}`;
      }
      default: return node.text || "";
    }
  }

  // A screen without a focused control in words: its caption, then what it
  // shows (the home screen's date and reminders, a page of text).
  function screenWords(window) {
    if (!window) return "";
    const words = [];
    const walk = (node) => {
      const children = visibleChildren(node);
      const names = new Set(children.filter((c) => c.label).map((c) => c.label));
      for (const child of children) {
        if ((child.role === "label" && names.has(child.text)) || child.role === "spin") continue;
        const said = describe(child);
        if (said) words.push(said);
        if (!["list", "datetime"].includes(child.role)) walk(child);
      }
    };
    walk(window);
    return sentences([window.text, ...words]);
  }

  // Parts said one after another, each ended as a sentence once.
  function sentences(parts) {
    return parts.map((part) => (part || "").trim()).filter(Boolean)
      .map((part) => (/[.!?:]$/.test(part) ? part : `${part}.`)).join(" ");
  }

  // What the home screen shows besides its clock, which changes every
  // minute and is not worth saying each time.
  function homeDetail(window) {
    return visibleChildren(window).slice(1).map((child) => child.text).join("|");
  }

  // What the screen is about now, and what to say when it changes.
  function stateOf(tree) {
    const window = frontWindow(tree);
    const keys = softKeys(tree);
    const menus = tree.menus || [];
    if (menus.length) {
      const inner = menus[menus.length - 1];
      const highlighted = inner.items.find((item) => item.highlighted);
      return { kind: "menu", key: `menu:${menus.length}:${inner.items.map((i) => i.text).join("|")}`,
        detail: highlighted ? highlighted.text : "", window, keys };
    }
    const reminder = window && window.role === "reminder" ? window : null;
    if (reminder) return { kind: "reminder", key: `reminder:${reminder.text}:${reminder.value}`, node: reminder, window, keys };
    const message = window && find([window], (node) => node.role === "message");
    if (message) return { kind: "message", key: `message:${message.kind}:${message.text}`, node: message, window, keys };
    const focused = window && find([window], (node) => node.focused);
    if (!focused || focused === window) {
      const detail = window && window.role === "home" ? homeDetail(window) : screenWords(window);
      return { kind: "screen", key: `screen:${window ? `${window.class}:${window.text}` : ""}`, detail, window, keys };
    }
    // The field's own text is its value, not its name: typing stays on it.
    const name = focused.label || (focused.role === "edit" ? "" : focused.text);
    return { kind: "focus", key: `focus:${window.text}:${focused.class}:${focused.id}:${name}`,
      detail: valueOf(focused), node: focused, window, keys };
  }

  function announcement(state, previous) {
    switch (state.kind) {
      case "menu": {
        if (previous && previous.key === state.key) return state.detail;
        return `Menu. ${state.detail ? `Highlighted: ${state.detail}` : ""}`.trim();
      }
      case "reminder":
        return `Reminder: ${state.node.text}. ${state.node.value}. ${answersText(state.keys)}.`;
      case "message":
        return `${state.node.kind || "Message"}: ${state.node.text} ${answersText(state.keys)}.`;
      case "focus":
        // Coming from the home screen to a program is a switch of programs:
        // its screen is read whole, as a screen reader names the window it
        // switches to, and the focused control is said within it.
        if (previous && previous.window && previous.window.role === "home" && state.window
            && state.window.role !== "home")
          return sentences([screenWords(state.window), answersText(state.keys)]);
        return describe(state.node);
      default:
        return sentences([screenWords(state.window), answersText(state.keys)]);
    }
  }

  // What is typed into a field (text, or a date's digits) is said once the
  // typing pauses, not after every character; a change of the field's
  // mode, or of the part of a date being changed, is said at once.
  const typingPauseMs = 600;
  let typingTimer = null;

  function typedOnly(state, previous) {
    if (!previous || previous.key !== state.key || state.kind !== "focus") return false;
    if (state.node.role !== "edit" && state.node.role !== "datetime") return false;
    const [value, part] = state.detail.split("\u0000");
    const [before, partBefore] = previous.detail.split("\u0000");
    return value !== before && part === partBefore;
  }

  function say(said) {
    clearTimeout(typingTimer);
    typingTimer = null;
    // A text's line breaks read as pauses.
    const text = (said || "").replace(/([.!?:])\s*\n\s*/g, "$1 ").replace(/\s*\n\s*/g, ", ").trim();
    if (!text || text === lastSaid) return;
    lastSaid = text;
    status.textContent = text;
  }

  function sayWhenTypingPauses(node) {
    clearTimeout(typingTimer);
    const value = node.role === "edit" ? node.text || "blank" : (node.value || "").trim();
    typingTimer = setTimeout(() => say(`${node.label || "Field"}: ${value}`), typingPauseMs);
  }

  function render(tree, state) {
    const parts = [];
    const bar = tree.title_bar;
    if (bar) parts.push(element("p", { id: "mirror-title" }, [bar.caption, bar.time].filter(Boolean).join(", ")));
    if (state.window && state.kind !== "reminder") parts.push(renderWindow(state.window));
    // A sub-menu is named after the item of the level above that opened it.
    (tree.menus || []).forEach((menu, level) => {
      const opener = level > 0 && tree.menus[level - 1].items.find((item) => item.highlighted);
      parts.push(...renderMenu(menu, level, opener ? `${opener.text} menu` : "Menu").parts);
    });
    if (state.kind === "message") {
      parts.push(element("div", { role: "alertdialog", "aria-labelledby": "mirror-message-kind", "aria-describedby": "mirror-message-text" },
        element("h2", { id: "mirror-message-kind" }, state.node.kind || "Message"),
        element("p", { id: "mirror-message-text" }, state.node.text),
        element("p", {}, `Answers: ${answersText(state.keys)}`)));
    }
    if (state.kind === "reminder") {
      parts.push(element("div", { role: "alertdialog", "aria-labelledby": "mirror-reminder-title", "aria-describedby": "mirror-reminder-text" },
        element("h2", { id: "mirror-reminder-title" }, `Reminder: ${state.node.text}`),
        element("p", { id: "mirror-reminder-text" }, state.node.value || ""),
        element("p", {}, `Answers: ${answersText(state.keys)}`)));
    }
    const [left, right] = state.keys;
    parts.push(element("p", { id: "mirror-soft-keys" },
      `Soft keys: ${left || "none"} on the left, ${right || "none"} on the right`));
    view.replaceChildren(...parts);
  }

  function show(tree) {
    if (!tree || !view || !status) return;
    const state = stateOf(tree);
    render(tree, state);
    const changed = !lastState || lastState.key !== state.key || lastState.detail !== state.detail;
    if (changed) {
      if (typedOnly(state, lastState)) sayWhenTypingPauses(state.node);
      else say(announcement(state, lastState));
    }
    lastState = state;
  }

  document.addEventListener("phoneframe", (event) => show(event.detail.tree));
})();
