// Run by the page tests once the page has loaded: gives a test's script the
// page's state and operations under plain global names, each read from the
// module that owns it and changed only through that module's functions, as
// the page's own modules change it.
(async () => {
    const [state, figures, notices, cards, board, actions, link, footer, clock, ticking, config] = await Promise.all(
        ['display-state', 'figures', 'serve-notices', 'cards', 'board', 'actions', 'link', 'footer', 'clock',
         'ticking', 'station-config'].map(name => import('/' + name + '.js')));
    const keepFigures = change => figures.replaceFigures({
        servedTimesThisHour: figures.servedTimesThisHour, hourlyAverages: figures.hourlyAverages,
        currentHour: figures.currentHour, ...change });
    const names = {
        orders: [() => state.orders, state.replaceOrders],
        selectedIndex: [() => state.selectedIndex, state.selectOrder],
        recalledOrder: [() => state.recalledOrder, state.showRecalled],
        ordersHistory: [() => state.ordersHistory, state.replaceHistory],
        fullView: [() => state.fullView],
        socket: [link.currentLink],
        server: [() => config.server],
        servedTimesThisHour: [() => figures.servedTimesThisHour, times => keepFigures({ servedTimesThisHour: times })],
        hourlyAverages: [() => figures.hourlyAverages, times => keepFigures({ hourlyAverages: times })],
        currentHour: [() => figures.currentHour, hour => keepFigures({ currentHour: hour })],
        pendingServes: [() => notices.pendingServes],
        cardRefreshers: [() => cards.cardRefreshers],
    };
    for (const [name, [get, set]] of Object.entries(names)) {
        Object.defineProperty(window, name, { get, set, configurable: true });
    }
    Object.assign(window, {
        render: board.render,
        toggleRecall: actions.toggleRecall,
        sendServeNotice: actions.sendServeNotice,
        linkEndText: link.linkEndText,
        recordServiceTime: figures.recordServiceTime,
        updateFooter: footer.updateFooter,
        updateSystemClock: clock.updateSystemClock,
        holdTickingSizes: ticking.holdTickingSizes,
        // The way back from a held size, for comparing with a fresh drawing.
        releaseSize: box => ['contain', 'boxSizing', 'width', 'height'].forEach(property => { box.style[property] = ''; }),
    });
})()
