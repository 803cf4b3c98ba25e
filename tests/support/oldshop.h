#pragma once
// A data file of the older generation of the system, written straight into SQLite with the tables
// and columns that generation had: stock in 库存表 with its opening ledger 库存明细账, suppliers in
// 供应商表, points and balances as columns of 客户表, returns in 退货明细记录, paid and owed amounts
// on the document headers, no 尺码 in 款式表. Each value is its own, so a swap of two shows.
//
// The shop (warehouses 总店 and 分店; the pick list names 总店 first):
//   products  P1 铅笔  进价 5   old stock 总店 30, 分店 5   opening ledger 总店 20 (then 分店 99)
//             P2 橡皮  进价 2   old stock 总店 12 + 3 (two rows)   opening ledger 总店 10
//             P3 尺子  进价 4   no old stock row (the conversion deletes it)
//             P4 本子  进价 3   old stock 分店 7   no opening ledger row
//   purchase  JH1 华联文具 (S01) valid, 总店: P1 10 × 5, P2 5 × 10; 本次总额 100, 欠款余额 40
//             JH2 无货商 (S02) not valid: P1 2 × 5
//   sales     XS1 张三 posted, 总店: P1 4 × 20; 实收总额 75, 欠款余额 30
//             XS2 张三 not posted, 总店: P2 1 × 20; 实收总额 20
//             XS0 李四 posted, dated 2012-06-30: P2 0 × 1; 实收总额 6, 欠款余额 6
//   customers K001 张三 积分 150 余额 30;  K002 李四 积分 12 余额 -5
//   returns   TH1 (no sale) of 张三;  TH2 of the sale XS1
//   documents one transfer, stock-take and assembly, each with a line
#include <QString>

#include "common/db.h"

namespace OldShop {

inline void write(const QString& path) {
    Db db(QStringLiteral("oldshop"));
    if (!db.openFile(path)) throw DbError(QStringLiteral("cannot open"), path);
    const auto x = [&](const char* sql) { db.exec(QString::fromUtf8(sql)); };
    x("CREATE TABLE 缺省值设定表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 类别 TEXT, 默认值 TEXT)");
    x("INSERT INTO 缺省值设定表(类别,默认值) VALUES('会员打折','95'),('最低打折','90'),('存货提醒上限','500'),"
      "('存货提醒下限','2'),('单价设定','零售价'),('单位名称','老店')");
    x("CREATE TABLE 属性设置表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 类别 TEXT, 下拉值 TEXT)");
    x("INSERT INTO 属性设置表(类别,下拉值) VALUES('仓库','总店'),('仓库','分店'),('单位','支')");
    x("CREATE TABLE 员工资料表(ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT, 密码 TEXT, 权限 TEXT, 部门 TEXT, 工号 TEXT,"
      " 可登录 INTEGER, 上线时间 TEXT)");
    x("INSERT INTO 员工资料表(ID,姓名,密码,权限,部门,工号,可登录) VALUES(1,'管理员','076a0c97d09cf1a0ec3e19c7f2529f2b','','分店','1',-1)");
    x("CREATE TABLE 商品表(ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品编号 TEXT, 品名 TEXT, 规格 TEXT, 单位 TEXT, 进价 REAL,"
      " 单价 REAL, 批发价 REAL, 会员价 REAL, 商品类别 TEXT, 助记码 TEXT, 品牌 TEXT, 备注 TEXT, 条码 TEXT, 期初数量 REAL,"
      " 质保期 TEXT, 产地 TEXT, 创建时间 TEXT, 库存上限 REAL, 库存下限 REAL, 特价 INTEGER, 默认折扣 REAL, 提成率 REAL,"
      " 供应商编号 TEXT)");
    x("INSERT INTO 商品表(商品编号,品名,规格,单位,进价,单价,批发价,会员价,商品类别,助记码,条码,期初数量,库存上限,库存下限) VALUES"
      "('P1','铅笔','HB','支',5,8,7,7.5,'文具','QB','6901',20,100,1),"
      "('P2','橡皮','大','块',2,3,2.8,2.9,'文具','XP','6902',10,100,1),"
      "('P3','尺子','30cm','把',4,6,5,5.5,'文具','CZ','6903',0,100,1),"
      "('P4','本子','A5','本',3,5,4,4.5,'纸品','BZ','6904',0,NULL,NULL)");
    x("CREATE TABLE 库存表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 商品编号 TEXT, 品名 TEXT, 规格 TEXT, 单位 TEXT, 进价 REAL,"
      " 单价 REAL, 商品类别 TEXT, 助记码 TEXT, 仓库 TEXT, 品牌 TEXT, 备注 TEXT, 条码 TEXT, 数量 REAL)");
    x("INSERT INTO 库存表(商品编号,品名,规格,单位,进价,单价,商品类别,助记码,仓库,品牌,备注,条码,数量) VALUES"
      "('P1','铅笔','HB','支',5,8,'文具','QB','总店','中华','','6901',30),"
      "('P1','铅笔','HB','支',5,8,'文具','QB','分店','中华','','6901',5),"
      "('P2','橡皮','大','块',2,3,'文具','XP','总店','', '','6902',12),"
      "('P2','橡皮','大','块',2,3,'文具','XP','总店','', '','6902',3),"
      "('P4','本子','A5','本',3,5,'纸品','BZ','分店','', '','6904',7)");
    x("CREATE TABLE 库存明细账(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 商品编号 TEXT, 操作数量 REAL, 仓库 TEXT, 摘要 TEXT)");
    x("INSERT INTO 库存明细账(商品编号,操作数量,仓库,摘要) VALUES('P1',20,'总店','期初库存'),('P1',99,'分店','期初库存'),"
      "('P2',10,'总店','期初库存'),('P4',50,'分店','进货')");
    x("CREATE TABLE 供应商表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 商号 TEXT, 商名 TEXT, 联系方式 TEXT, 余额 REAL)");
    x("INSERT INTO 供应商表(商号,商名,联系方式,余额) VALUES('S01','华联文具','0571-1234',40),('S02','无货商','0571-9999',0)");
    x("CREATE TABLE 采购明细表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, 时间 TEXT, 操作员 TEXT, 商号 TEXT,"
      " 商名 TEXT, 仓库 TEXT, 付款账户 TEXT, 本次总额 REAL, 欠款余额 REAL, 有效 INTEGER, 已清款 INTEGER, 件数 REAL, 运费 REAL)");
    x("INSERT INTO 采购明细表(单号,日期,时间,操作员,商号,商名,仓库,付款账户,本次总额,欠款余额,有效,已清款,件数,运费) VALUES"
      "('JH1','2013-03-01','2013-03-01 09:00:00','管理员','S01','华联文具','总店','现金',100,40,-1,0,15,0),"
      "('JH2','2013-03-02','2013-03-02 09:00:00','管理员','S02','无货商','总店','现金',10,10,0,0,2,0)");
    x("CREATE TABLE 采购明细记录表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, 品名 TEXT, 数量 REAL,"
      " 进价 REAL, 实价 REAL, 单价 REAL, 仓库 TEXT, 商号 TEXT, 有效 INTEGER, 短日期 TEXT, 时间 TEXT)");
    x("INSERT INTO 采购明细记录表(单号,商品编号,品名,数量,进价,实价,单价,仓库,商号,有效,短日期,时间) VALUES"
      "('JH1','P1','铅笔',10,5,5,8,'总店','S01',-1,'2013-03-01','2013-03-01 09:00:00'),"
      "('JH1','P2','橡皮',5,10,10,3,'总店','S01',-1,'2013-03-01','2013-03-01 09:00:00'),"
      "('JH2','P1','铅笔',2,5,5,8,'总店','S02',0,'2013-03-02','2013-03-02 09:00:00')");
    x("CREATE TABLE 销售记录表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, 时间 TEXT, 客户编号 TEXT,"
      " 客户名称 TEXT, 业务员 TEXT, 操作员 TEXT, 仓库 TEXT, 收款账户 TEXT, 附加说明 TEXT, 摘要 TEXT, 实收总额 REAL,"
      " 欠款余额 REAL, 已过账 INTEGER, 件数 REAL, 进价总额 REAL, 应收总额 REAL, 已过期 INTEGER, 扣除余额 REAL, 运费 REAL,"
      " 折扣 REAL, 已清款 INTEGER)");
    x("INSERT INTO 销售记录表(单号,日期,时间,客户编号,客户名称,仓库,收款账户,实收总额,欠款余额,已过账,件数,运费,折扣,已清款) VALUES"
      "('XS1','2013-04-01','2013-04-01 10:00:00','','张三','总店','现金',75,30,-1,4,0,1,0),"
      "('XS2','2013-04-02','2013-04-02 10:00:00','','张三','总店','银行',20,0,0,1,0,1,0),"
      "('XS0','2012-06-30','2012-06-30 10:00:00','','李四','总店','现金',6,6,-1,0,0,1,0)");
    x("CREATE TABLE 销售记录明细表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, 品名 TEXT, 数量 REAL,"
      " 单价 REAL, 实价 REAL, 进价 REAL, 发货仓库 TEXT, 客户编号 TEXT, 客户名 TEXT, 短日期 TEXT, 已过账 INTEGER, 已清款 INTEGER)");
    x("INSERT INTO 销售记录明细表(单号,商品编号,品名,数量,单价,实价,进价,发货仓库,客户编号,客户名,短日期,已过账,已清款) VALUES"
      "('XS1','P1','铅笔',4,20,20,5,'总店','','张三','2013-04-01',-1,0),"
      "('XS2','P2','橡皮',1,20,20,2,'总店','','张三','2013-04-02',0,0),"
      "('XS0','P2','橡皮',0,1,1,2,'总店','','李四','2012-06-30',-1,0)");
    x("CREATE TABLE 客户表(ID INTEGER PRIMARY KEY AUTOINCREMENT, 客户编号 TEXT, 客户名称 TEXT, 客户类型 TEXT, 价格类型 TEXT,"
      " 联系方式 TEXT, 积分 REAL, 余额 REAL)");
    x("INSERT INTO 客户表(客户编号,客户名称,客户类型,价格类型,联系方式,积分,余额) VALUES"
      "('K001','张三','会员','会员价','13900000001',150,30),('K002','李四','客户','零售价','13900000002',12,-5)");
    x("CREATE TABLE 退货明细记录(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 收货仓库 TEXT, 客户编号 TEXT, 客户名称 TEXT,"
      " 时间 TEXT, 业务员 TEXT, 操作员 TEXT, 日期 TEXT, 附加说明 TEXT, 摘要 TEXT, 操作账户 TEXT, 销售单号 TEXT, 件数 REAL, 运费 REAL)");
    x("INSERT INTO 退货明细记录(单号,收货仓库,客户编号,客户名称,时间,业务员,操作员,日期,附加说明,摘要,操作账户,销售单号) VALUES"
      "('TH1','分店','K001','张三','2013-05-01 11:00:00','小王','管理员','2013-05-01','坏了','退货','现金',''),"
      "('TH2','总店','K001','张三','2013-05-02 11:00:00','小王','管理员','2013-05-02','','','现金','XS1')");
    x("CREATE TABLE 退货明细记录表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, 数量 REAL)");
    x("INSERT INTO 退货明细记录表(单号,商品编号,数量) VALUES('TH1','P1',1)");
    x("CREATE TABLE 款式表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 款式 TEXT)");
    x("CREATE TABLE 颜色尺码表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 颜色 TEXT)");
    x("INSERT INTO 颜色尺码表(颜色) VALUES('红')");
    x("CREATE TABLE 调拨表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, 本次总额 REAL)");
    x("INSERT INTO 调拨表(单号,日期) VALUES('DB1','2013-06-01')");
    x("CREATE TABLE 调拨明细表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, 来源仓库 TEXT, 目标仓库 TEXT,"
      " 调拨数 REAL)");
    x("INSERT INTO 调拨明细表(单号,商品编号,来源仓库,目标仓库,调拨数) VALUES('DB1','P1','总店','分店',3)");
    x("CREATE TABLE 盘点记录表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 盘点日期 TEXT, 盘点人员 TEXT, 盘点仓库 TEXT,"
      " 盘点方法 TEXT, 损失总量 REAL, 损失总额 REAL, 盘点概况 TEXT, 盘盈总量 REAL, 盘盈总额 REAL, 时间 TEXT)");
    x("INSERT INTO 盘点记录表(单号,盘点日期) VALUES('PD1','2013-06-02')");
    x("CREATE TABLE 盘点明细记录表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, 品名 TEXT, 规格 TEXT,"
      " 单位 TEXT, 帐面数 REAL, 盘点数 REAL, 数量差 REAL, 盘点备注 TEXT, 进价 REAL, 进价差 REAL, 商品ID INTEGER, 商品类别 TEXT,"
      " 助记码 TEXT, 仓库 TEXT, 品牌 TEXT, 备注 TEXT, 条码 TEXT, 单价 REAL, 时间 TEXT)");
    x("INSERT INTO 盘点明细记录表(单号,商品编号,仓库,数量差) VALUES('PD1','P2','总店',-2)");
    x("CREATE TABLE 拆装记录表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 拆装类别 TEXT, 单号 TEXT, 日期 TEXT, 商品类别 TEXT,"
      " 商品编号 TEXT, 品名 TEXT, 规格 TEXT, 条码 TEXT, 单位 TEXT, 数量 REAL, 进价 REAL, 单价 REAL, 存放仓库 TEXT, 拆装说明 TEXT,"
      " 操作员 TEXT, 时间 TEXT)");
    x("INSERT INTO 拆装记录表(拆装类别,单号,商品编号,数量) VALUES('拆开','CZ1','P1',1)");
    x("CREATE TABLE 拆装记录明细表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 拆装类别 TEXT, 单号 TEXT, 日期 TEXT, 商品编号 TEXT,"
      " 数量 REAL, 仓库 TEXT, 时间 TEXT)");
    x("INSERT INTO 拆装记录明细表(拆装类别,单号,商品编号,数量,仓库) VALUES('拆开','CZ1','P1',1,'总店')");
    x("CREATE TABLE 现金银行表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 帐号名称 TEXT)");
    x("INSERT INTO 现金银行表(帐号名称) VALUES('现金'),('银行')");
    x("CREATE TABLE 类别表(ID INTEGER PRIMARY KEY AUTOINCREMENT, 类别名 TEXT, 类别码 TEXT, 顺序 TEXT)");
    x("INSERT INTO 类别表(类别名,类别码) VALUES('文具','01'),('纸品','02')");
    x("CREATE TABLE 品名表(ID INTEGER PRIMARY KEY AUTOINCREMENT, 类别名 TEXT, 品名 TEXT)");
    x("CREATE TABLE 临时收支表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, 收入总额 REAL, 支出总额 REAL)");
    x("CREATE TABLE 临时收支明细记录(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 费用名称 TEXT)");
    x("CREATE TABLE 日志表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 操作员 TEXT, 操作 TEXT, 时间 TEXT)");
    x("CREATE TABLE 结存表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 商品数 REAL)");
    x("CREATE TABLE 结存明细表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 商品编号 TEXT, 数量 REAL)");
    x("CREATE TABLE 钱流明细账(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 金额 REAL)");
    x("CREATE TABLE 欠款明细记录表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT)");
    db.close();
}

}  // namespace OldShop
