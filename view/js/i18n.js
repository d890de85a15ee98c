// Page texts in English and Chinese. The language follows the client setting "language":
// any "zh…" code gives Chinese, everything else English.

const TEXTS = {
  en: {
    'app.subtitle': 'Gaming keyboard',
    'window.minimise': 'Minimise', 'window.maximise': 'Maximise', 'window.restore': 'Restore', 'window.close': 'Close',
    'nav.keyboard': 'Keyboard', 'nav.lighting': 'Lighting', 'nav.performance': 'Performance', 'nav.keys': 'Keys',
    'nav.macros': 'Macros', 'nav.modes': 'Modes & profiles', 'nav.settings': 'Settings',
    'common.dismiss': 'Dismiss', 'common.on': 'On', 'common.off': 'Off', 'common.none': 'None',
    'common.cancel': 'Cancel', 'common.save': 'Save', 'common.delete': 'Delete',
    'mode.name': 'Mode {n}', 'mode.short': 'M{n}',
    'mode.pill.user': '{mode}', 'mode.pill.bound': '{mode} — {program}',
    'mode.reason.user': '{mode} — chosen by you',
    'mode.reason.bound': '{mode} — bound to {path}, running since {time}',
    'sync.idle': 'No keyboard to write to', 'sync.writing': 'Writing to the keyboard…',
    'sync.inSync': 'Keyboard matches the profile', 'sync.failed': 'Keyboard write failed',
    'devices.title': 'Connected keyboards', 'devices.none': 'No keyboard connected',
    'devices.noneHint': 'Plug in your ZQA300. Changes you make now are kept in the profile and written to the keyboard when it connects.',
    'devices.looking': 'Looking for your keyboard…', 'devices.unknown': 'Keyboard',
    'devices.firmware': 'Firmware', 'devices.serial': 'Serial', 'devices.id': 'Device',
    'devices.added': '{name} connected — the active profile was written to it',
    'devices.removed': '{name} disconnected',
    'reports.title': 'Keyboard activity', 'reports.none': 'Nothing reported yet.',
    'reports.modeKey': 'Mode key pressed: {mode}', 'reports.brightness': 'Brightness set on the keyboard: {value} %',
    'reports.winLock': 'Win key lock turned {state} on the keyboard', 'reports.effect': 'Effect chosen on the keyboard: {effect}',
    'reports.other': 'Keyboard reported {hex}',
    'lighting.effect': 'Effect', 'lighting.brightness': 'Brightness', 'lighting.speed': 'Speed', 'lighting.color': 'Colour',
    'lighting.presets': 'Preset colours', 'lighting.preview': 'Preview',
    'effect.off': 'Off', 'effect.static': 'Static', 'effect.breathing': 'Breathing', 'effect.wave': 'Wave',
    'effect.reactive': 'Reactive', 'effect.spectrum': 'Spectrum',
    'performance.polling': 'Polling rate', 'performance.pollingHint': 'How often the keyboard reports to the computer.',
    'performance.locks': 'Game mode locks',
    'toggle.winLock': 'Win key lock', 'toggle.altTabLock': 'Alt+Tab lock', 'toggle.altF4Lock': 'Alt+F4 lock',
    'toggle.capsLockOff': 'Caps Lock off',
    'toggle.winLock.hint': 'The Windows key does nothing while you play.',
    'toggle.altTabLock.hint': 'Alt+Tab does not leave the game.', 'toggle.altF4Lock.hint': 'Alt+F4 does not close the game.',
    'toggle.capsLockOff.hint': 'Caps Lock is ignored.',
    'keys.pick': 'Choose a key on the keyboard to change what it does.',
    'keys.selected': 'Key {key}', 'keys.action': 'Action',
    'keys.action.default': 'Default', 'keys.action.key': 'Another key', 'keys.action.macro': 'Macro',
    'keys.action.disabled': 'Disabled', 'keys.target': 'Sends', 'keys.macro': 'Plays',
    'keys.list': 'Changed keys', 'keys.listNone': 'All keys do what is printed on them.',
    'keys.reset': 'Reset all keys', 'keys.sends': 'sends {key}', 'keys.plays': 'plays {macro}',
    'keys.disabledShort': 'disabled',
    'macros.list': 'Macros', 'macros.new': 'New macro', 'macros.untitled': 'Macro {n}', 'macros.empty': 'No macros in this profile yet.',
    'macros.name': 'Name', 'macros.record': 'Record', 'macros.stop': 'Stop', 'macros.recording': 'Recording — press the keys of your macro, then Stop.',
    'macros.steps': 'Steps', 'macros.noSteps': 'Record a macro or add steps to it.',
    'macros.down': 'press', 'macros.up': 'release', 'macros.delay': 'wait', 'macros.ms': 'ms',
    'macros.moveUp': 'Move up', 'macros.moveDown': 'Move down', 'macros.deleteStep': 'Delete step',
    'macros.delays': 'Delays', 'macros.delays.recorded': 'As recorded', 'macros.delays.fixed': 'Fixed', 'macros.delays.none': 'None',
    'macros.repeat': 'Playback', 'macros.repeat.once': 'Once', 'macros.repeat.whileHeld': 'While held', 'macros.repeat.toggle': 'Toggle',
    'macros.memory': 'Keyboard macro memory', 'macros.memoryLine': 'This macro: {size} bytes · free after writing: {free} of {total} bytes',
    'macros.memoryUnknown': 'Connect the keyboard to see its free macro memory.',
    'macros.tooBig': 'This macro does not fit into the keyboard\u2019s free macro memory.',
    'macros.write': 'Write to keyboard', 'macros.written': 'Written at {address} and read back: {size} bytes, identical.',
    'macros.mismatch': 'The keyboard returned different bytes.', 'macros.assign': 'Assign to key', 'macros.assignNone': '— choose a key —',
    'macros.assigned': 'Assigned to {key}', 'macros.deleteMacro': 'Delete macro', 'macros.tooManySteps': 'A macro holds at most {max} steps.',
    'macros.addDelay': 'Add delay',
    'modes.title': 'Modes', 'modes.active': 'Active now', 'modes.makeDefault': 'Use this mode', 'modes.default': 'Your mode',
    'modes.binding': 'Bound program', 'modes.bindingNone': 'No program bound', 'modes.browse': 'Browse…', 'modes.bind': 'Bind',
    'modes.unbind': 'Remove binding', 'modes.bindingHint': 'While this program runs, the keyboard switches to this mode; when it ends, it returns to your mode.',
    'modes.pathPlaceholder': '/full/path/to/program', 'modes.export': 'Export profile…', 'modes.import': 'Import profile…',
    'modes.exported': 'Profile of {mode} exported to {path}', 'modes.imported': 'Profile imported into {mode}',
    'modes.bound': '{mode} is bound to {path}', 'modes.unbound': '{mode} has no program bound any more',
    'modes.monitorRestarted': 'Program watch updated', 'modes.dialogWait': 'Waiting for the file dialog…',
    'settings.shortcuts': 'Shortcuts', 'settings.showConf': 'Show the quick settings window', 'settings.testTool': 'Test tool',
    'settings.capture': 'Click, then press the keys', 'settings.capturing': 'Press the new shortcut… (Esc cancels)',
    'settings.notRegistered': 'This shortcut is not registered: another program may use it. Choose another one.',
    'settings.registered': 'Shortcut set to {keys}',
    'settings.language': 'Language', 'settings.closeFunc': 'The close button', 'settings.close.hide': 'keeps the program in the tray',
    'settings.close.quit': 'quits the program', 'settings.autoStart': 'Start at logon', 'settings.autoStartHint': 'Starts hidden in the tray when you log on.',
    'settings.mouse': 'Mouse', 'settings.mouseSpeed': 'Pointer speed', 'settings.scrollLines': 'Lines per wheel step',
    'settings.doubleClick': 'Double-click speed', 'settings.slow': 'slow', 'settings.fast': 'fast',
    'settings.updates': 'Updates', 'settings.checkUpdate': 'Check for updates', 'settings.checking': 'Checking for updates…',
    'settings.about': 'About', 'settings.version': 'Client version {version}', 'settings.product': 'ZQA300 gaming keyboard companion',
    'settings.unavailable': 'The program did not give its settings: {reason}', 'settings.saved': 'Saved',
    'error.failure': '{command} failed: {text}', 'error.timeout': 'No answer from the program to {command} — it may not support it yet.',
    'error.unavailable': 'This page runs outside the ZQA300 program; the keyboard cannot be reached.',
    'history.title': 'History', 'history.hint': 'Every save keeps the version it replaces (the last 50). Restore puts a version back; the version it replaces is kept too.',
    'history.loading': 'Reading the history…', 'history.unavailable': 'The history cannot be read.', 'history.empty': 'No earlier versions yet.',
    'history.restore': 'Restore', 'history.restored': 'The version of {time} is back.', 'history.show': 'Show history',
    'history.unsaved': 'Not saved when the program ended',
    'history.unsavedOffer': 'Changes from {time} could not be saved when the program ended. They were kept: restore them?',
    'history.change.lighting': 'Mode {mode} lighting', 'history.change.performance': 'Mode {mode} performance',
    'history.change.keys': 'Mode {mode} keys', 'history.change.macro': 'macro {name}', 'history.change.binding': 'Mode {mode} binding',
    'history.change.modeName': 'Mode {mode} name', 'history.change.userMode': 'Mode {mode} chosen', 'history.change.mouse': 'mouse settings',
    'history.change.modeAdded': 'Mode {mode} added', 'history.change.modeRemoved': 'Mode {mode} removed',
    'history.change.none': 'no change', 'history.change.unreadable': 'version the page cannot read',
    'history.recovered.older': 'Your profile file comes from an older version: the parts it lacked were added with default values, your modes and profiles are kept.',
    'history.recovered.characters': 'Your profile file held characters that cannot be stored (for example in a macro name). They were removed; everything else is kept.',
    'history.recovered.cutOff': 'Your profile file was damaged (cut off). Everything that could still be read was kept; the rest is back at its defaults.',
    'history.recovered.foreign': 'Your profile file was not a ZQA300 profile file. The default profiles take its place.',
    'history.originalKept': 'The original file is kept unchanged as version {version}: Modes & profiles → History restores it.',
    'history.error': 'The profiles cannot be read: {reason} Nothing was changed.', 'history.retry': 'Retry',
    'history.error.unanswered': 'the program did not answer.', 'history.error.notKept': 'the file needs repair, but no copy of it could be kept.',
    'history.error.unreadable': 'the profile file cannot be read.',
    'modes.importRefused': 'This file is not an exported profile; nothing was imported.',
    'error.saveFailed': 'Your changes could not be saved to disk: {text}',
    'error.document': 'The profiles cannot be read: {text}', 'error.general': 'Something went wrong: {text}',
  },
  zh: {
    'app.subtitle': '游戏键盘',
    'window.minimise': '最小化', 'window.maximise': '最大化', 'window.restore': '还原', 'window.close': '关闭',
    'nav.keyboard': '键盘', 'nav.lighting': '灯光', 'nav.performance': '性能', 'nav.keys': '按键',
    'nav.macros': '宏', 'nav.modes': '模式与配置', 'nav.settings': '设置',
    'common.dismiss': '关闭', 'common.on': '开', 'common.off': '关', 'common.none': '无',
    'common.cancel': '取消', 'common.save': '保存', 'common.delete': '删除',
    'mode.name': '模式 {n}', 'mode.short': 'M{n}',
    'mode.pill.user': '{mode}', 'mode.pill.bound': '{mode} — {program}',
    'mode.reason.user': '{mode} — 由你选择',
    'mode.reason.bound': '{mode} — 绑定到 {path}，自 {time} 起运行',
    'sync.idle': '没有可写入的键盘', 'sync.writing': '正在写入键盘…',
    'sync.inSync': '键盘与配置一致', 'sync.failed': '写入键盘失败',
    'devices.title': '已连接的键盘', 'devices.none': '未连接键盘',
    'devices.noneHint': '请插入 ZQA300。现在所做的更改会保存在配置中，并在键盘连接时写入。',
    'devices.looking': '正在查找键盘…', 'devices.unknown': '键盘',
    'devices.firmware': '固件', 'devices.serial': '序列号', 'devices.id': '设备',
    'devices.added': '{name} 已连接 — 已写入当前配置',
    'devices.removed': '{name} 已断开',
    'reports.title': '键盘动态', 'reports.none': '暂无报告。',
    'reports.modeKey': '按下了模式键：{mode}', 'reports.brightness': '键盘上设置了亮度：{value} %',
    'reports.winLock': '键盘上 Win 键锁已{state}', 'reports.effect': '键盘上选择了灯效：{effect}',
    'reports.other': '键盘报告 {hex}',
    'lighting.effect': '灯效', 'lighting.brightness': '亮度', 'lighting.speed': '速度', 'lighting.color': '颜色',
    'lighting.presets': '预设颜色', 'lighting.preview': '预览',
    'effect.off': '关闭', 'effect.static': '常亮', 'effect.breathing': '呼吸', 'effect.wave': '波浪',
    'effect.reactive': '触发', 'effect.spectrum': '光谱循环',
    'performance.polling': '回报率', 'performance.pollingHint': '键盘向电脑报告的频率。',
    'performance.locks': '游戏模式锁定',
    'toggle.winLock': 'Win 键锁', 'toggle.altTabLock': 'Alt+Tab 锁', 'toggle.altF4Lock': 'Alt+F4 锁',
    'toggle.capsLockOff': '禁用大写锁定',
    'toggle.winLock.hint': '游戏时 Windows 键无效。',
    'toggle.altTabLock.hint': 'Alt+Tab 不会离开游戏。', 'toggle.altF4Lock.hint': 'Alt+F4 不会关闭游戏。',
    'toggle.capsLockOff.hint': '忽略大写锁定键。',
    'keys.pick': '在键盘上选择一个键来更改它的功能。',
    'keys.selected': '按键 {key}', 'keys.action': '功能',
    'keys.action.default': '默认', 'keys.action.key': '其他按键', 'keys.action.macro': '宏',
    'keys.action.disabled': '禁用', 'keys.target': '发送', 'keys.macro': '播放',
    'keys.list': '已更改的按键', 'keys.listNone': '所有按键均为默认功能。',
    'keys.reset': '全部恢复默认', 'keys.sends': '发送 {key}', 'keys.plays': '播放 {macro}',
    'keys.disabledShort': '已禁用',
    'macros.list': '宏', 'macros.new': '新建宏', 'macros.untitled': '宏 {n}', 'macros.empty': '此配置中还没有宏。',
    'macros.name': '名称', 'macros.record': '录制', 'macros.stop': '停止', 'macros.recording': '正在录制 — 按下宏的按键，然后点击停止。',
    'macros.steps': '步骤', 'macros.noSteps': '录制一个宏或添加步骤。',
    'macros.down': '按下', 'macros.up': '松开', 'macros.delay': '等待', 'macros.ms': '毫秒',
    'macros.moveUp': '上移', 'macros.moveDown': '下移', 'macros.deleteStep': '删除步骤',
    'macros.delays': '延时', 'macros.delays.recorded': '按录制', 'macros.delays.fixed': '固定', 'macros.delays.none': '无',
    'macros.repeat': '播放方式', 'macros.repeat.once': '一次', 'macros.repeat.whileHeld': '按住时重复', 'macros.repeat.toggle': '切换',
    'macros.memory': '键盘宏存储', 'macros.memoryLine': '此宏：{size} 字节 · 写入后剩余：{free} / {total} 字节',
    'macros.memoryUnknown': '连接键盘后可查看剩余宏存储。',
    'macros.tooBig': '此宏超出键盘剩余的宏存储。',
    'macros.write': '写入键盘', 'macros.written': '已写入 {address} 并读回：{size} 字节，完全一致。',
    'macros.mismatch': '键盘返回的字节不同。', 'macros.assign': '分配到按键', 'macros.assignNone': '— 选择按键 —',
    'macros.assigned': '已分配到 {key}', 'macros.deleteMacro': '删除宏', 'macros.tooManySteps': '一个宏最多 {max} 个步骤。',
    'macros.addDelay': '添加延时',
    'modes.title': '模式', 'modes.active': '当前生效', 'modes.makeDefault': '使用此模式', 'modes.default': '你的模式',
    'modes.binding': '绑定程序', 'modes.bindingNone': '未绑定程序', 'modes.browse': '浏览…', 'modes.bind': '绑定',
    'modes.unbind': '解除绑定', 'modes.bindingHint': '此程序运行时键盘切换到此模式；程序结束后恢复到你的模式。',
    'modes.pathPlaceholder': '/程序/的/完整/路径', 'modes.export': '导出配置…', 'modes.import': '导入配置…',
    'modes.exported': '{mode} 的配置已导出到 {path}', 'modes.imported': '配置已导入 {mode}',
    'modes.bound': '{mode} 已绑定到 {path}', 'modes.unbound': '{mode} 已解除程序绑定',
    'modes.monitorRestarted': '程序监视已更新', 'modes.dialogWait': '正在等待文件对话框…',
    'settings.shortcuts': '快捷键', 'settings.showConf': '显示快速设置窗口', 'settings.testTool': '测试工具',
    'settings.capture': '点击后按下按键', 'settings.capturing': '请按下新的快捷键…（Esc 取消）',
    'settings.notRegistered': '此快捷键未注册：可能已被其他程序占用。请另选一个。',
    'settings.registered': '快捷键已设为 {keys}',
    'settings.language': '语言', 'settings.closeFunc': '关闭按钮', 'settings.close.hide': '保留在托盘中运行',
    'settings.close.quit': '退出程序', 'settings.autoStart': '开机启动', 'settings.autoStartHint': '登录时在托盘中隐藏启动。',
    'settings.mouse': '鼠标', 'settings.mouseSpeed': '指针速度', 'settings.scrollLines': '滚轮每格行数',
    'settings.doubleClick': '双击速度', 'settings.slow': '慢', 'settings.fast': '快',
    'settings.updates': '更新', 'settings.checkUpdate': '检查更新', 'settings.checking': '正在检查更新…',
    'settings.about': '关于', 'settings.version': '客户端版本 {version}', 'settings.product': 'ZQA300 游戏键盘驱动',
    'settings.unavailable': '程序未提供设置：{reason}', 'settings.saved': '已保存',
    'error.failure': '{command} 失败：{text}', 'error.timeout': '程序未响应 {command} — 可能尚不支持。',
    'error.unavailable': '此页面不在 ZQA300 程序中运行，无法连接键盘。',
    'history.title': '历史版本', 'history.hint': '每次保存都会保留被替换的版本（最近 50 个）。恢复会放回所选版本，被替换的版本同样保留。',
    'history.loading': '正在读取历史…', 'history.unavailable': '无法读取历史。', 'history.empty': '还没有更早的版本。',
    'history.restore': '恢复', 'history.restored': '已恢复 {time} 的版本。', 'history.show': '查看历史',
    'history.unsaved': '程序退出时未能保存',
    'history.unsavedOffer': '{time} 的更改在程序退出时未能保存，已另行保留：要恢复吗？',
    'history.change.lighting': '模式 {mode} 灯光', 'history.change.performance': '模式 {mode} 性能',
    'history.change.keys': '模式 {mode} 按键', 'history.change.macro': '宏 {name}', 'history.change.binding': '模式 {mode} 绑定',
    'history.change.modeName': '模式 {mode} 名称', 'history.change.userMode': '选择了模式 {mode}', 'history.change.mouse': '鼠标设置',
    'history.change.modeAdded': '新增模式 {mode}', 'history.change.modeRemoved': '删除模式 {mode}',
    'history.change.none': '无变化', 'history.change.unreadable': '无法读取的版本',
    'history.recovered.older': '配置文件来自旧版本：已用默认值补全缺少的部分，你的模式和配置均已保留。',
    'history.recovered.characters': '配置文件中含有无法保存的字符（例如在宏名称中），已将其删除，其余内容均已保留。',
    'history.recovered.cutOff': '配置文件已损坏（不完整）。仍可读取的内容均已保留，其余恢复为默认值。',
    'history.recovered.foreign': '配置文件不是 ZQA300 的配置文件，已改用默认配置。',
    'history.originalKept': '原文件已原样保留为版本 {version}：可在“模式与配置 → 历史版本”中恢复。',
    'history.error': '无法读取配置：{reason}未做任何更改。', 'history.retry': '重试',
    'history.error.unanswered': '程序没有响应。', 'history.error.notKept': '文件需要修复，但无法保留其副本。',
    'history.error.unreadable': '无法读取配置文件。',
    'modes.importRefused': '此文件不是导出的配置，未导入任何内容。',
    'error.saveFailed': '更改未能保存到磁盘：{text}',
    'error.document': '无法读取配置：{text}', 'error.general': '出现错误：{text}',
  },
};

let language = 'en';
const listeners = [];

export function languageFor(code) {
  return /^zh/i.test(code || '') ? 'zh' : 'en';
}

export function currentLanguage() {
  return language;
}

export function t(key, params = {}) {
  const text = TEXTS[language][key] ?? TEXTS.en[key] ?? key;
  return text.replace(/\{(\w+)\}/g, (whole, name) => (name in params ? String(params[name]) : whole));
}

// Fills every element that names its text with data-i18n (content), data-i18n-title and
// data-i18n-aria-label.
export function applyTexts(root = document) {
  root.querySelectorAll('[data-i18n]').forEach((node) => { node.textContent = t(node.dataset.i18n); });
  root.querySelectorAll('[data-i18n-title]').forEach((node) => {
    node.title = t(node.dataset.i18nTitle);
    node.setAttribute('aria-label', node.title);
  });
  root.querySelectorAll('[data-i18n-aria-label]').forEach((node) => node.setAttribute('aria-label', t(node.dataset.i18nAriaLabel)));
}

export function onLanguageChange(listener) {
  listeners.push(listener);
}

export function setLanguage(code) {
  const next = languageFor(code);
  if (next === language) return;
  language = next;
  document.documentElement.lang = next === 'zh' ? 'zh-CN' : 'en';
  applyTexts();
  listeners.forEach((listener) => listener(next));
}
